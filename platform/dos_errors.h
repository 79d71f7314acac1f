// DOS error codes and run-time error numbers as the programs see them, and the
// translation of host errors into them.
#pragma once
#include <cstdint>

namespace platform {

// DOS error codes (int 21h).
constexpr uint16_t errFileNotFound = 2;
constexpr uint16_t errPathNotFound = 3;
constexpr uint16_t errTooManyOpenFiles = 4;
constexpr uint16_t errAccessDenied = 5;
constexpr uint16_t errInvalidHandle = 6;
constexpr uint16_t errNotSameDevice = 17;
constexpr uint16_t errNoMoreFiles = 18;
constexpr uint16_t errGeneralFailure = 31;
constexpr uint16_t errFileExists = 80;

// Run-time errors.
constexpr uint16_t errDiskRead = 100;
constexpr uint16_t errDiskWrite = 101;
constexpr uint16_t errFileNotAssigned = 102;
constexpr uint16_t errFileNotOpen = 103;
constexpr uint16_t errWriteProtected = 150;  // 150 + critical error 0
constexpr uint16_t errDriveNotReady = 152;   // 150 + critical error 2
constexpr uint16_t errHardwareFailure = 162;
constexpr uint16_t errDivisionByZero = 200;
constexpr uint16_t errHeapOverflow = 203;

/// The DOS error code for a host errno: ENOENT 2, ENOTDIR 3, EMFILE/ENFILE 4,
/// EACCES/EPERM/EROFS-free cases 5, EBADF 6, EXDEV 17, EEXIST/ENOTEMPTY 80,
/// ENOSPC/EFBIG 101, anything else 31.
uint16_t dosErrorFromErrno(int hostErrno);

}  // namespace platform
