// The cabinet decoding engine behind the exports: a context that tests a file for being a
// cabinet and copies the files of a cabinet (and of the rest of its set) out of it.
#pragma once

#include "../include/cabread.h"
#include "Decoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cabread {

// What the engine tells its notification handler; strings are UTF-8.
struct Note {
    int32_t cb = 0;
    std::string psz1, psz2, psz3;
    uint16_t fdate = 0, ftime = 0, attribs = 0, setId = 0, iCabinet = 0;
    int32_t error = 0;
};

// Answers: for NotifyCopyFile a target handle (a file descriptor open for reading and
// writing), 0 to skip, -1 to stop; for NotifyCloseFileInfo 1 to go on, 0 for a failed close,
// -1 to stop. The handler owns the target handle from the close notification on.
using NoteHandler = std::function<intptr_t(int type, const Note &note, intptr_t handle)>;

struct Cabinet;

class Engine {
public:
    explicit Engine(CabError *error);
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Reads the header of an open file: true for a cabinet of version 1.3. Only a wrong
    // version records an error.
    bool isCabinet(int fd);

    // Walks the cabinet folder + name and every following cabinet of its set. The files of a
    // cabinet are taken folder by folder in offset order, so that each folder is decoded once.
    bool copy(const std::string &folder, const std::string &name, const NoteHandler &handler);

    // Everything the engine recorded lands here as well as in the caller's record.
    int lastError() const { return m_lastError; }

private:
    friend struct EngineRun;
    void fail(int code, int detail = 0);

    CabError *m_error;
    int m_lastError = 0;
};

} // namespace cabread
