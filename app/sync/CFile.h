#pragma once

#include <QString>

#include <memory>

class FtpSession;

// One remote folder entry and the transfers to and from it. Listed entries are filled by
// `CFTP::ChangeDirectory`; the update dialog also makes one by hand as the target of an upload
// (setting `Path`, `Name` and `hSession`).
class CFile
{
public:
    std::shared_ptr<FtpSession> hSession;
    QString Path;                // the folder as it was asked for, without a final "/"
    QString Name;
    QString DOSName;             // 8.3 alias; empty when Name already fits
    qint32 FileAttributes = 0;   // 16 folder, 1 read-only, 128 plain file
    qint64 FileSize = 0;
    QString CreationTime;        // local time, "dd/mm/yyyy hh:nn:ss"
    QString LastAccessTime;
    QString LastWriteTime;
    // Absolute folder the server reported for the listing this entry came from; empty for an
    // entry made by hand. When known, transfers address the file through it, so an entry listed
    // under a relative folder name still names the right file after the session has moved.
    QString Folder;
    // Filled from a listing: FileSize is what the server announced, and a binary download must
    // bring exactly that many bytes.
    bool Listed = false;

    bool IsDirectory() const { return FileAttributes == 16; }
    // Path (or Folder when known), a "/" unless it already ends with one, then Name.
    QString remotePath() const;

    // Whole-file download; fails when `stFileNameOut` exists. The file appears only complete.
    bool DownLoad(const QString& stFileNameOut, int TransferMode);
    // Chunked download with progress; replaces `stFileNameOut` only once the whole file arrived.
    bool DownLoadBuf(const QString& stFileNameOut, int TransferMode);
    // Whole-file upload; failures are not reported, only returned.
    bool Upload(const QString& stFileNameIn, int TransferMode);
    // Upload in chunks of at most 30000 bytes with progress.
    bool UploadBuf(const QString& stFileNameIn, int TransferMode);

private:
    bool GetFileBuffered(const QString& stFileNameOut, int TransferMode);
    bool PutFileBuffered(const QString& stFileNameIn, int TransferMode);
};
