#include "ui/colour_schemes.h"

namespace ringlova {

void BackgroundChosen(int) {}
void TextBoxChosen(int) {}
void ApplySavedColours() {}

}  // namespace ringlova
