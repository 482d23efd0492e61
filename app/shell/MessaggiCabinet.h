#pragma once

// The Cabinet library's error boxes ("Unknow Cab Version", "Failed to create directory ...")
// are shown to the agent as message boxes with the library's titles. Without this they go to
// standard error, which is what the command-line tools keep.
void installaMessaggiCabinet();
