/*
 * cabwrite: writes Microsoft Cabinet files.
 *
 * Calling order: CreateCabFile, AddFileToCab for each file, FlushCabinet. FlushCabinet
 * writes the cabinet and gives the handle back. After any failure the handle only
 * accepts Commit, which gives it back and leaves nothing on disk.
 *
 * The cabinet is built in a temporary file beside the target and renamed over it only
 * when complete, so a failure never leaves a half-written cabinet in place of a good file.
 * Strings are UTF-8; a '/' in a name in the cabinet is stored as the cabinet's '\'.
 */
#ifndef CABWRITE_H
#define CABWRITE_H

#include <stdint.h>

#if defined(_WIN32)
#  define CABWRITE_API __declspec(dllexport)
#  define CABWRITE_CALL __stdcall
#else
#  define CABWRITE_API __attribute__((visibility("default")))
#  define CABWRITE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error record: owned by the caller, zeroed before use, filled by the library, never cleared.
 * It must stay valid until the handle is given back. */
typedef struct CabWriteError {
    int32_t ErrorCode;   /* CabWriteErrorCode below */
    int32_t ErrorDetail; /* the system error number (errno) when there is one, else 0 */
    int32_t ErrorFlag;   /* non-zero when an error was recorded */
} CabWriteError;

enum CabWriteErrorCode {
    CabWriteErrNone = 0,
    CabWriteErrOpenFile = 1,          /* source missing, unreadable or not a plain file */
    CabWriteErrReadFile = 2,          /* read failed, or the source shrank while it was read */
    CabWriteErrOutOfMemory = 3,
    CabWriteErrTempFile = 4,          /* the temporary data file cannot be created or written */
    CabWriteErrCompressionType = 5,   /* compression type other than 0 (store) or 1 (MSZIP) */
    CabWriteErrCreateCab = 6,         /* the cabinet cannot be created, written or renamed into
                                         place, or it would break the format's limits */
    CabWriteErrUserAbort = 7,         /* the status routine answered -1 */
    CabWriteErrCompress = 8           /* the compressor failed */
};

/* Compression types accepted by AddFileToCab. */
enum CabWriteCompression {
    CabWriteStore = 0,
    CabWriteMsZip = 1
};

/* Status routine: called after each data block (CabWriteStatusBlock: compressed size,
 * uncompressed size) and after each file (CabWriteStatusFile: file size, files so far).
 * Answer 0 to go on, -1 to stop (the call then fails with CabWriteErrUserAbort). */
enum CabWriteStatusType {
    CabWriteStatusBlock = 1,
    CabWriteStatusFile = 2
};
typedef int16_t (CABWRITE_CALL *CabWriteStatusRoutine)(int32_t statusType, int32_t value1, int32_t value2);

typedef uint32_t CabWriteHandle;

/* Starts a cabinet at cabinetPath. reserved must be 0. folderThreshold: a new folder is
 * begun at the next file once the current folder holds that many uncompressed bytes
 * (0 or less: one folder as long as the format allows). Returns 0 on failure. */
CABWRITE_API CabWriteHandle CABWRITE_CALL CreateCabFile(const char *cabinetPath, int32_t reserved,
                                                        CabWriteError *error, int32_t folderThreshold);

/* Adds one file read from sourcePath under nameInCab. executeFlag non-zero (the caller's
 * -1 included) marks it to run after extraction. status may be null.
 * Returns -1 on success, 0 on failure. */
CABWRITE_API int16_t CABWRITE_CALL AddFileToCab(CabWriteHandle handle, const char *sourcePath,
                                                const char *nameInCab, int16_t executeFlag,
                                                int16_t compressionType, CabWriteStatusRoutine status);

/* Completes the cabinet on disk and gives the handle back. Returns -1 on success, 0 on failure. */
CABWRITE_API int16_t CABWRITE_CALL FlushCabinet(CabWriteHandle handle);

/* Gives the handle back, abandoning a cabinet that was not flushed. Returns -1 when the
 * handle was known, else 0. */
CABWRITE_API int16_t CABWRITE_CALL Commit(CabWriteHandle handle);

/* Pointer types for callers that load the library with dlopen. */
typedef CabWriteHandle (CABWRITE_CALL *PfnCreateCabFile)(const char *, int32_t, CabWriteError *, int32_t);
typedef int16_t (CABWRITE_CALL *PfnAddFileToCab)(CabWriteHandle, const char *, const char *, int16_t,
                                                  int16_t, CabWriteStatusRoutine);
typedef int16_t (CABWRITE_CALL *PfnFlushCabinet)(CabWriteHandle);
typedef int16_t (CABWRITE_CALL *PfnCommit)(CabWriteHandle);

#ifdef __cplusplus
}
#endif

#endif /* CABWRITE_H */
