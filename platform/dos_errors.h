// DOS error codes and run-time error numbers as the programs see them, and the
// translation of host errors into them.
#pragma once
#include <cstdint>

namespace platform {

// DOS error codes (int 21h).
constexpr uint16_t errInvalidFunction = 1;
constexpr uint16_t errFileNotFound = 2;
constexpr uint16_t errPathNotFound = 3;
constexpr uint16_t errTooManyOpenFiles = 4;
constexpr uint16_t errAccessDenied = 5;
constexpr uint16_t errInvalidHandle = 6;
constexpr uint16_t errInvalidAccess = 12;
// A directory that a removal meets in use as the current one.
constexpr uint16_t errCurrentDirectory = 16;
constexpr uint16_t errNotSameDevice = 17;
constexpr uint16_t errNoMoreFiles = 18;
constexpr uint16_t errGeneralFailure = 31;
constexpr uint16_t errFileExists = 80;

// Run-time errors.
constexpr uint16_t errDiskRead = 100;
constexpr uint16_t errDiskWrite = 101;
constexpr uint16_t errFileNotAssigned = 102;
constexpr uint16_t errFileNotOpen = 103;
constexpr uint16_t errNotOpenForInput = 104;
constexpr uint16_t errNotOpenForOutput = 105;
constexpr uint16_t errWriteProtected = 150;  // 150 + critical error 0
constexpr uint16_t errDriveNotReady = 152;   // 150 + critical error 2
constexpr uint16_t errHardwareFailure = 162;
constexpr uint16_t errDivisionByZero = 200;
constexpr uint16_t errHeapOverflow = 203;

/// The DOS error code for a host errno: ENOENT 2, ENOTDIR/ELOOP/ENAMETOOLONG 3,
/// EMFILE/ENFILE 4, EACCES/EPERM/EISDIR/ETXTBSY 5, EBADF 6, EXDEV 17, EEXIST/ENOTEMPTY
/// 80, EROFS 150, ENOSPC/EFBIG/EDQUOT 101, anything else 31.
uint16_t dosErrorFromErrno(int hostErrno);

/// True for the codes of critical errors (150 to 162).
bool isCriticalError(uint16_t code);

/// Settles a critical error met by an operation on `drive`. While the
/// program's own handlers are in force it returns false at once (the caller
/// reports the code). While the system's are, the user is asked as DOS asks
/// ("Not ready reading drive A", "Abort, Retry, Fail?"): Retry returns true
/// (the caller tries again), Fail false, Abort ends the program with 255.
bool retryAfterCriticalError(uint16_t code, char drive, bool writing);

}  // namespace platform
