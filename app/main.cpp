#include "ui/OrmastoApplication.h"
#include "ui/QIVRA.h"

int main(int argc, char** argv) {
    ormasto::OrmastoApplication application(argc, argv);
    ormasto::TZOLTEGUI window;
    ormasto::ZOLTEGUI = &window;
    window.show();
    return application.exec();
}
