// Host errors as DOS error codes, and the DOS way of settling critical errors.
#include "platform/dos_errors.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/program.h"

namespace platform {

// Of the codes returned here only EROFS, as 150, falls in the range of isCriticalError. A full
// disk becomes 101 and an unlisted errno 31, so neither counts as a critical error.
uint16_t dosErrorFromErrno(int hostErrno) {
  switch (hostErrno) {
    case 0:
      return 0;
    case ENOENT:
      return errFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return errPathNotFound;
    case EMFILE:
    case ENFILE:
      return errTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return errAccessDenied;
    case EBADF:
      return errInvalidHandle;
    case EXDEV:
      return errNotSameDevice;
    case EEXIST:
    case ENOTEMPTY:
      return errFileExists;
    case EROFS:
      return errWriteProtected;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return errDiskWrite;
    default:
      return errGeneralFailure;
  }
}

bool isCriticalError(uint16_t code) { return code >= 150 && code <= 162; }

namespace {

// The first words of the DOS message for each critical-error number.
std::string_view criticalErrorText(uint16_t code) {
  // The subtraction is done in int, so a code below 150 turns negative and takes the default, as
  // does 162 (12). Code 152 gives 2, "Not ready".
  switch (code - 150) {
    case 0:
      return "Write protect error";
    case 1:
      return "Unknown unit error";
    case 2:
      return "Not ready";
    case 3:
      return "Bad command error";
    case 4:
      return "Data error";
    case 5:
      return "Bad call format error";
    case 6:
      return "Seek error";
    case 7:
      return "Non-DOS disk error";
    case 8:
      return "Sector not found error";
    case 9:
      return "Printer out of paper error";
    case 10:
      return "Write fault error";
    case 11:
      return "Read fault error";
    default:
      return "General failure";
  }
}

}  // namespace

bool retryAfterCriticalError(uint16_t code, char drive, bool writing) {
  if (!systemHandlersInForce()) return false;
  // Code 152 on drive A while writing builds "Not ready writing drive A".
  std::string message(criticalErrorText(code));
  message += writing ? " writing drive " : " reading drive ";
  message += drive;
  switch (askCriticalError(message)) {
    case 'R':
      return true;
    case 'A':
      // There is no break, so this case relies on haltProgram not returning; control would
      // otherwise run into the default and answer as Fail does.
      haltProgram(255);
    default:
      return false;
  }
}

}  // namespace platform
