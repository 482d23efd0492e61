/*
 * cabread: reads Microsoft Cabinet files and extracts the files they hold.
 *
 * Calling order: OpenCabFile, IsCabFile, ExtractCab (only when IsCabFile gave 1), Release.
 * After IsCabFile or ExtractCab returned 0 the context is dead: only Release may follow.
 * Each context keeps its own state and stays allocated until its Release, so contexts may be
 * used side by side, also from inside another context's notification. An extraction runs on
 * the caller's thread; a second ExtractCab or IsCabFile on a context that is extracting is
 * refused (0) and leaves the running extraction alone. Release from inside a context's own
 * notification stops its extraction, which then returns 0 and frees the context.
 *
 * Strings are UTF-8. File names given to the notification routine are relative paths
 * below the destination folder, '/'-separated, never absolute and never with ".." steps
 * (a stored '\' separates folders; stored names are UTF-8 when the cabinet flags them with
 * attribute 0x80, otherwise Windows-1252 converted to UTF-8). The file of a copy or close
 * notification is therefore always destination folder + "/" + psz1.
 */
#ifndef CABREAD_H
#define CABREAD_H

#include <stdint.h>

#if defined(_WIN32)
#  define CABREAD_API __declspec(dllexport)
#  define CABREAD_CALL __stdcall
#else
#  define CABREAD_API __attribute__((visibility("default")))
#  define CABREAD_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error record: owned by the caller, zeroed before use, filled by the library, never cleared. */
typedef struct CabError {
    int32_t ErrorCode;   /* CabErrorCode below */
    int32_t ErrorDetail; /* extra value: the version word found for CabErrUnknownVersion */
    int32_t ErrorFlag;   /* non-zero when an error was recorded */
} CabError;

enum CabErrorCode {
    CabErrNone = 0,
    CabErrCabinetNotFound = 1,      /* cabinet file (or the next one of a set) cannot be opened */
    CabErrNotACab = 2,              /* too short or signature not "MSCF" */
    CabErrUnknownVersion = 3,       /* version is not 1.3 */
    CabErrCorruptCab = 4,           /* structure cannot be read, checksum mismatch, oversized block */
    CabErrOutOfMemory = 5,          /* memory allocation failed */
    CabErrBadCompressionType = 6,   /* compression type not 0-3 */
    CabErrDecompressFailed = 7,     /* decoder failure, decoded size differs from declared */
    CabErrTargetWriteFailed = 8,    /* target write failed or the close step refused */
    CabErrReserveMismatch = 9,      /* a cabinet of the set has a different reserve layout */
    CabErrWrongNextCabinet = 10,    /* the next cabinet has a different set ID or index */
    CabErrUserAbort = 11            /* the notification routine asked to stop */
};

/* Notification record: built afresh for each notification; the strings are private copies
 * valid only during the call. Fields in this order with native pointer sizes. */
typedef struct CabNotification {
    int32_t cb;           /* file size (copy); 1 in the close notification when the file is to be run */
    const char *psz1;     /* file name, or next cabinet name */
    const char *psz2;     /* next disk name, first cabinet name */
    const char *psz3;     /* cabinet folder, first disk name */
    uint16_t fdate;       /* DOS date of the file */
    uint16_t ftime;       /* DOS time of the file */
    uint16_t Attribs;     /* attribute bits as stored; 0x40 removed in the close notification */
    uint16_t SetID;       /* cabinet set identifier */
    uint16_t iCabinet;    /* index of the cabinet in its set */
    uint16_t reserved;    /* not filled */
    int32_t NotifyError;  /* engine error code at the time of the notification */
} CabNotification;

/* Notification types, the first argument of the routine. */
enum CabNotifyType {
    NotifyCabinetInfo = 0,
    NotifyPartialFile = 1,
    NotifyCopyFile = 2,
    NotifyCloseFileInfo = 3,
    NotifyNextCabinet = 4,
    NotifyEnumerate = 5
};

/* The caller's notification routine. For NotifyCopyFile: 0 skips the file, -1 stops the
 * extraction (CabErrUserAbort), any other value extracts it. Other answers are ignored. */
typedef int32_t (CABREAD_CALL *CabNotifyRoutine)(int32_t notifyType, CabNotification *record);

typedef void *CabContext;

/* Creates a context bound to the error record (which must outlive the context).
 * A null record gives 0; failure gives 0 with CabErrOutOfMemory recorded. */
CABREAD_API CabContext CABREAD_CALL OpenCabFile(CabError *error);

/* 1 when path is a cabinet of a supported version; 0 otherwise (and the context is gone). */
CABREAD_API int32_t CABREAD_CALL IsCabFile(CabContext context, const char *path);

/* Extracts the cabinet (and the rest of its set) into destinationDir, asking notify for
 * every file. 1 on success; 0 on failure (and the context is gone). */
CABREAD_API int32_t CABREAD_CALL ExtractCab(CabContext context, const char *cabinetPath,
                                            CabNotifyRoutine notify, const char *destinationDir);

/* Destroys the context. 0 for a null context, else 1 (also when it is already gone). */
CABREAD_API int32_t CABREAD_CALL Release(CabContext context);

/* The library's own message ("Failed to create directory ...", title "Error!") goes to this
 * routine, for the host to show; without one (or after setting null) it goes to stderr.
 * Optional: hosts that do not look it up keep the default. */
typedef void (CABREAD_CALL *CabMessageRoutine)(const char *title, const char *text);
CABREAD_API void CABREAD_CALL SetCabMessageRoutine(CabMessageRoutine routine);

/* Pointer types for callers that load the library with dlopen. */
typedef CabContext (CABREAD_CALL *PfnOpenCabFile)(CabError *);
typedef int32_t (CABREAD_CALL *PfnIsCabFile)(CabContext, const char *);
typedef int32_t (CABREAD_CALL *PfnExtractCab)(CabContext, const char *, CabNotifyRoutine, const char *);
typedef int32_t (CABREAD_CALL *PfnRelease)(CabContext);
typedef void (CABREAD_CALL *PfnSetCabMessageRoutine)(CabMessageRoutine);

#ifdef __cplusplus
}
#endif

#endif /* CABREAD_H */
