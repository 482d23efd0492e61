#include "cabinet/clsToCompressFiles.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace cabinet {
namespace {

std::string baseName(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool blank(const std::string &s)
{
    return s.find_first_not_of(" \t") == std::string::npos;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

void clsToCompressFiles::AddFile(const std::string &SourcePath, const std::string &NameInCab, int16_t CompressionType)
{
    try {
        struct stat st {};
        if (SourcePath.empty() || ::stat(SourcePath.c_str(), &st) != 0)
            return;
        // Plain files only: no folders, devices or sockets; names starting with '.' are
        // this system's hidden files.
        const std::string own = baseName(withoutTrailingSlashes(SourcePath));
        if (!S_ISREG(st.st_mode) || own.empty() || own.front() == '.')
            return;
        auto item = std::make_shared<clsToCompressFile>();
        item->SourcePath = SourcePath;
        item->NameInCab = blank(NameInCab) ? own : NameInCab;
        item->CompressionType = CompressionType;
        m_items.push_back(std::move(item));
    } catch (...) {
    }
}

void clsToCompressFiles::AddDirectory(const std::string &psPath)
{
    AddDirectory2(psPath, psPath);
}

void clsToCompressFiles::AddDirectory2(const std::string &psOriginalPath, const std::string &psPath)
{
    try {
        // Names are cut relative to the original folder; a trailing '/' on it must not
        // cost the names their first character.
        const std::string original = withoutTrailingSlashes(psOriginalPath);
        std::string folder = psPath;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        // A stable order keeps the cabinet the same from run to run.
        std::sort(entries.begin(), entries.end(),
                  [](const auto &a, const auto &b) { return a.path().filename() < b.path().filename(); });
        for (const fs::directory_entry &entry : entries) {
            const std::string name = entry.path().filename().string();
            const std::string full = folder + name;
            std::error_code kindError;
            // Linked folders are not followed: a link to a parent would never end.
            if (entry.is_directory(kindError) && !entry.is_symlink(kindError)) {
                AddDirectory2(original, full);
                continue;
            }
            std::string relative = name;
            if (full.size() > original.size() + 1 && full.compare(0, original.size(), original) == 0
                && full[original.size()] == '/')
                relative = full.substr(original.size() + 1);
            AddFile(full, relative, 1);
        }
    } catch (...) {
    }
}

std::shared_ptr<clsToCompressFile> clsToCompressFiles::Item(int32_t Index) const
{
    if (Index < 1 || Index > Count())
        return nullptr;
    return m_items[size_t(Index - 1)];
}

void clsToCompressFiles::Remove(int32_t Index)
{
    if (Index < 1 || Index > Count())
        return;
    m_items.erase(m_items.begin() + (Index - 1));
}

} // namespace cabinet
