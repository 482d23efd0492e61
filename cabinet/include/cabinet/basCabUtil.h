// Module-wide state and helpers of the Cabinet library: the error texts, the current
// extractor and creator, and the hooks the host program sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace cabinet {

class clsExtractCab;
class clsCreateCab;

namespace basCabUtil {

enum PassMode : int32_t { PassListing = 0, PassExtraction = 1 };

// Text for an error code of the cabinet reader.
std::string extractErrorText(int32_t code);
// Text for an error code of the cabinet writer.
std::string createErrorText(int32_t code);

clsExtractCab *currentExtractor();
void setCurrentExtractor(clsExtractCab *extractor);
int32_t passMode();
void setPassMode(int32_t mode);
clsCreateCab *currentCreator();
void setCurrentCreator(clsCreateCab *creator);

// Where the extraction's error boxes go: the library's own (critical icon, title "Cabinet")
// and the reader's "Failed to create directory ..." (error icon, title "Error!"). The host
// shows them in message boxes; without a sink they are written to standard error.
using MessageSink = std::function<void(const std::string &title, const std::string &text)>;
void setMessageSink(MessageSink sink);
void showCritical(const std::string &text);
void showError(const std::string &title, const std::string &text);

// Files a cabinet marks to run after extraction are opened with the desktop's default
// application only when the host allows it (off by default).
void setRunAfterExtractionAllowed(bool allowed);
bool runAfterExtractionAllowed();
// The opener; without one, xdg-open is started (never the file itself).
using Launcher = std::function<void(const std::string &path)>;
void setLauncher(Launcher launcher);
void launch(const std::string &path);

// Folder libcabread.so and libcabwrite.so are loaded from; empty means the folder of
// libcabinet.so. Changing it unloads them so that the next use loads them afresh.
void setLibraryFolder(const std::string &folder);

} // namespace basCabUtil
} // namespace cabinet
