/*
 * Entries are kept in listing order in m_items, with each entry's case-folded key at the same
 * position in m_keys and a hash from folded key to entry for lookup by name. Positions count from
 * 1. Every removal goes through removeAt, which deletes on the server first and only then drops
 * the entry from all three containers so they stay in step.
 */
#include "sync/CFiles.h"

#include "sync/FtpSession.h"

bool CFiles::Add(Entry objNewMember, const QString& sKey)
{
    if (!objNewMember)
        return false;
    const QString key = fold(sKey);
    // An empty key adds the entry reachable by position only; any number of such entries may
    // coexist. Keys that fold alike, e.g. "Readme" then "README", are refused.
    if (!key.isEmpty()) {
        if (m_byKey.contains(key))
            return false;
        m_byKey.insert(key, objNewMember);
    }
    m_items.push_back(std::move(objNewMember));
    m_keys.push_back(key);
    return true;
}

CFiles::Entry CFiles::Item(int index) const
{
    if (index < 1 || index > Count())
        return {};
    return m_items[size_t(index - 1)];
}

CFiles::Entry CFiles::Item(const QString& key) const
{
    return m_byKey.value(fold(key));
}

bool CFiles::Find(int index) const { return index >= 1 && index <= Count(); }

bool CFiles::Find(const QString& key) const { return !key.isEmpty() && m_byKey.contains(fold(key)); }

bool CFiles::Remove(int index)
{
    if (!Find(index))
        return false;
    return removeAt(size_t(index - 1));
}

bool CFiles::Remove(const QString& key)
{
    const Entry entry = Item(key);
    if (!entry)
        return false;
    // The hash holds no position, so the entry is found again by comparing shared pointers.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == entry)
            return removeAt(i);
    return false;
}

bool CFiles::removeAt(size_t position)
{
    const Entry entry = m_items[position];
    // A name holding CR, LF or NUL is refused before any command is sent.
    if (!hSession || !FtpSession::safeArgument(entry->Name))
        return false;
    const QString verb = entry->IsDirectory() ? QStringLiteral("RMD ") : QStringLiteral("DELE ");
    if (!hSession->command({verb + entry->Name}))
        return false;
    // The server call lets events run only between transfers, never here, so the position holds.
    if (!m_keys[position].isEmpty())
        m_byKey.remove(m_keys[position]);
    m_items.erase(m_items.begin() + qsizetype(position));
    m_keys.erase(m_keys.begin() + qsizetype(position));
    return true;
}

void CFiles::Clear()
{
    while (!m_items.empty()) {
        m_items.pop_back();
        m_keys.pop_back();
    }
    m_byKey.clear();
}
