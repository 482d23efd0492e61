// The error the Cabinet classes raise: a number and a description, kept unchanged when an
// error is passed on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace cabinet {

class CabinetError : public std::runtime_error {
public:
    CabinetError(int32_t number, const std::string &description)
        : std::runtime_error(description), m_number(number)
    {
    }
    int32_t number() const { return m_number; }
    std::string description() const { return what(); }

private:
    int32_t m_number;
};

// Numbers of the errors raised by the library itself (not by the reader or the writer).
enum CabinetErrorNumber : int32_t {
    ErrSubscriptOutOfRange = 9,
    ErrLibraryNotFound = 53,
    ErrCannotCreateObject = 429,
    ErrEntryPointNotFound = 453
};

} // namespace cabinet
