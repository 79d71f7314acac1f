// Catalogue lines and help topics that the shared services show themselves.
#pragma once

namespace common {

constexpr int msgAskSaveDir = 9;          // asks the user to type a savings directory
constexpr int msgTrackerClosing = 27;     // the tracker's closing notice
constexpr int msgSaveDirMissing = 28;     // the savings directory does not exist
constexpr int msgClosingAfterError = 35;  // under an error report; tracker: after a clash
constexpr int msgNormalEnd = 53;          // closing line of a normal end
constexpr int msgErrorLabel = 70;         // label before an error text
constexpr int msgErrorFileMissing = 72;   // the error-text file is missing

// The topics of the help file (programDir\<language>.hel) that the shared
// services show, by the place they explain; the text is the topic's name in
// the file.
constexpr const char* helpTrackerCommandLine = "Command line";         // /? on the tracker's command line
constexpr const char* helpRemoverCommandLine = "Ripulo command line";  // /? on the remover's command line

}  // namespace common
