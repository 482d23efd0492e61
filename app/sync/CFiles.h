#pragma once

#include "sync/CFile.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class FtpSession;

// The entries of the folder listed last, in listing order, keyed by name. Keys compare without
// regard to case, as the server names they stand for are looked up by the agent's codes.
class CFiles
{
public:
    using Entry = std::shared_ptr<CFile>;

    // The session `Remove` deletes through.
    std::shared_ptr<FtpSession> hSession;

    // False when `sKey` is already taken (the entry is not added).
    bool Add(Entry objNewMember, const QString& sKey = {});
    // By position from 1 or by name; null when there is none.
    Entry Item(int index) const;
    Entry Item(const QString& key) const;
    bool Find(int index) const;
    bool Find(const QString& key) const;
    int Count() const { return int(m_items.size()); }
    // Deletes the entry on the server (folder or file) and, only when that worked, takes it out.
    bool Remove(int index);
    bool Remove(const QString& key);
    // Takes every entry out of the collection; nothing is deleted on the server.
    void Clear();

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    bool removeAt(size_t position);
    static QString fold(const QString& key) { return key.toCaseFolded(); }

    std::vector<Entry> m_items;
    std::vector<QString> m_keys;   // folded, beside m_items; empty when added without a key
    QHash<QString, Entry> m_byKey;
};
