// The EZ-USB recorder link, as far as start-up needs it.
//   FindBrevelInterface   1 when one of the devices "Ezusb-0" to "Ezusb-3" serves the
//                         Brevel memory device (class 8); start-up keeps the answer
//   BrevelInterfaceFound  that answer, for the download roads
#pragma once

extern int BrevelInterfaceFound;

int FindBrevelInterface();
