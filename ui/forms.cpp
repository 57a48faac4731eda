/*
 * Hands out references to two function-local statics, built at first use.
 */
#include "ui/forms.h"

namespace ringlova {

FormSet& Forms() {
    static FormSet forms;
    return forms;
}

HeldState& Held() {
    static HeldState held;
    return held;
}

}  // namespace ringlova
