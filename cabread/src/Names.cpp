/*
 * Turns a cabinet's stored file names into UTF-8 and then into a relative path that cannot leave
 * the destination. storedNameToUtf8 keeps the bytes as they are only when the cabinet flags them
 * UTF-8 and isValidUtf8 accepts them; otherwise cp1252ToUtf8 re-encodes each byte. confinedPath
 * then splits the UTF-8 name on either separator, drops drive prefixes, empty and "." parts,
 * resolves ".." against the parts kept so far, and caps each part at kMaxComponent bytes.
 */
#include "Names.h"

#include <vector>

namespace cabread {

namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes keep their C1 code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr size_t kMaxComponent = 255;

// Writes 1 to 3 bytes only, so it covers code points below U+10000, which holds for every byte
// value and table entry passed by cp1252ToUtf8; e.g. 0x20AC gives E2 82 AC.
void appendUtf8(std::string &out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string cp1252ToUtf8(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // Bytes outside 0x80..0x9F map to the same code point, so only that range goes through the
        // table.
        if (c >= 0x80 && c < 0xA0)
            appendUtf8(out, kCp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

bool isValidUtf8(const std::string &bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        unsigned need;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + need, which must lie inside the string.
        if (i + need >= n)
            return false;
        for (unsigned k = 1; k <= need; ++k) {
            unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((need == 2 && cp < 0x800) || (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += need + 1;
    }
    return true;
}

std::string storedNameToUtf8(const std::string &bytes, bool flaggedUtf8)
{
    // A name flagged UTF-8 but malformed still falls back to Windows-1252.
    if (flaggedUtf8 && isValidUtf8(bytes))
        return bytes;
    return cp1252ToUtf8(bytes);
}

std::string confinedPath(const std::string &name)
{
    std::vector<std::string> parts;
    std::string part;
    // Only the first part may carry a drive prefix: "C:dir\a" becomes "dir/a".
    bool first = true;
    auto flush = [&] {
        if (first && part.size() >= 2 && part[1] == ':' &&
            ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z')))
            part.erase(0, 2); // drive letter
        first = false;
        // Empty parts from leading or doubled separators are dropped along with ".".
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // A ".." with nothing kept is dropped, so "../../x" becomes "x".
            if (!parts.empty())
                parts.pop_back();
        } else {
            // Windows-1252 can grow threefold in UTF-8; a folder entry holds 255 bytes.
            if (part.size() > kMaxComponent) {
                size_t cut = kMaxComponent;
                // part[cut] is the first byte cut off; stepping back past continuation bytes keeps
                // a character whole, so a 3-byte character at 254..256 leaves 254 bytes.
                while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80)
                    --cut;
                part.resize(cut);
            }
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : name) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    // Flushes the last part, which has no separator after it.
    flush();
    std::string out;
    for (const auto &p : parts) {
        if (!out.empty())
            out += '/';
        out += p;
    }
    return out;
}

} // namespace cabread
