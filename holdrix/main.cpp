// The program's entry point: hands over to WinMain.
#include "holdrix/frame/startup.h"

int main(int, char**) { return WinMain(nullptr, nullptr, "", 0); }
