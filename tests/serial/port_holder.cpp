// A second program for the serial tests: opens the port named on its command
// line with TComm32, says "open", and holds it until its standard input ends.
// Then it exits without StopComm, as the program's own exits do.
#include "serial/comm32.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    auto* modem = new ringlova::TComm32(nullptr);
    modem->SetCommPort(argv[1]);
    try {
        modem->StartComm();
    } catch (const std::exception& e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
    std::cout << "open" << std::endl;
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
