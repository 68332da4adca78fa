// The entry of the zintaro program.
#include "platform/common/program.h"

int main(int argc, char** argv) { return zintaro::platform::RunProgram(argc, argv); }
