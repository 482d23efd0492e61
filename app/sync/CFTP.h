#pragma once

#include "sync/CFiles.h"
#include "sync/FtpSession.h"

#include <QObject>
#include <QString>

#include <memory>

// One FTP session with the server and the listing of its current folder. Failures of the
// session calls are shown through ReportWinInetError; the simple server commands only return
// false.
class CFTP : public QObject
{
    Q_OBJECT

public:
    explicit CFTP(QObject* parent = nullptr);
    ~CFTP() override;

    QString Server;
    int Port = 0;   // 0 means the FTP default, 21
    QString UserName;
    QString PassWord;
    bool UseProxy = false;
    QString Proxy;   // used from the next Login when UseProxy is set

    // Whether the internet handle was opened (always, on this platform).
    bool hInternet() const { return m_internet; }
    // The session opened by Login; null before or after a failed Login.
    const std::shared_ptr<FtpSession>& hSession() const { return m_session; }
    bool Connected() const { return m_connected; }
    // Asked from the server at each read; empty on failure.
    QString CurrentDirectory();
    CFiles& Files() { return m_files; }

    // Transport settings for the sessions opened from now on (active or passive mode, time-outs).
    void setSettings(const FtpSettings& settings) { m_settings = settings; }
    void setPassive(bool passive) { m_settings.passive = passive; }
    const FtpSettings& settings() const { return m_settings; }
    // Progress of the chunked transfers: bytes so far, total, seconds since the start.
    void setRefreshSize(FtpSession::Progress handler);

    // Empty arguments keep the properties; an empty `stInitialDir` is filled in (the current
    // folder when a session exists, else "\").
    bool Login(const QString& stServer, const QString& stUserName, const QString& stPassWord,
               QString& stInitialDir);
    bool Login();

    // Moves to `stDir` and lists it into Files (entries whose name begins with "." are left out).
    void ChangeDirectory(const QString& stDir);
    void Refresh();
    bool CreateDirectory(const QString& stDir);
    bool DeleteFile(const QString& fname);
    bool RemoveDirectory(const QString& dirname);
    bool RenameFile(const QString& oldname, const QString& newname);

signals:
    // Raised for every listed entry; setting Cancel stops the listing.
    void EntryFound(bool& Cancel);
    void ListingFinished();

private:
    bool simpleCommand(const QStringList& commands);

    bool m_internet = false;
    bool m_connected = false;
    std::shared_ptr<FtpSession> m_session;
    CFiles m_files;
    FtpSettings m_settings;
    FtpSession::Progress m_refreshSize;
};
