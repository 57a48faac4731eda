#include "ui/program_end.h"

#include <QCoreApplication>

namespace ringlova {

namespace {
std::function<void()>& Ender() {
    static std::function<void()> ender;
    return ender;
}
}  // namespace

void EndProgramAtOnce() {
    if (Ender())
        Ender()();
    else
        QCoreApplication::exit(0);  // leaves every running event loop, modal ones too
}

void SetProgramEnder(std::function<void()> ender) { Ender() = std::move(ender); }

}  // namespace ringlova
