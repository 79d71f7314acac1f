// The catalogue lines and the help topics the remover shows, by their role;
// those the shared services show too are in common/common_messages.h.
#pragma once

namespace remover {

constexpr int lettersYesNo = 11;            // yes, no
constexpr int msgNotFoundAgain = 30;        // the chosen installation is no longer in the register
constexpr int msgErasedListFile = 31;       // label of an erased list file
constexpr int msgStartPrompt = 36;          // a key begins, Esc stops
constexpr int lettersKeepDelete = 37;       // keep, delete
constexpr int msgBrowserKeys = 38;          // the keys of the list browser
constexpr int msgNameLabel = 39;            // label before the installation's name
constexpr int msgAddedHeading = 40;         // heading of the added files
constexpr int msgSavedHeading = 41;         // heading of the saved copies
constexpr int msgListTitle = 43;            // title of the list
constexpr int lettersAgainQuitForget = 44;  // again, quit, forget
constexpr int msgFinalPrompt = 45;          // the final prompt
constexpr int msgRemovalQuestion = 46;      // remove it, moving its files to A:?
constexpr int msgDirectoryNotice1 = 47;     // an added directory is not moved, 47 to 50
constexpr int msgDirectoryNotice2 = 48;
constexpr int msgDirectoryNotice3 = 49;
constexpr int msgDirectoryNotice4 = 50;
constexpr int msgNoRegister = 51;           // no register, or no name in it
constexpr int msgChoiceHeading = 52;        // heading of the choice screen
constexpr int msgForgetQuestion = 54;       // forget this installation?
constexpr int msgSaveDirLabel = 58;         // label before the savings directory
constexpr int msgGoOn = 67;                 // go on (or retry), Esc stops
constexpr int msgRemovalStarts = 71;        // the removal starts
constexpr int msgDisketteFull = 79;         // hint after a full diskette
constexpr int msgSavedCopiesWarning = 86;   // the saved copies go to A: too, 86 and 87
constexpr int msgSavedCopiesQuestion = 87;
constexpr int msgMoreLines = 88;            // more lines follow below the page
constexpr int msgListWindowTitle = 89;      // title of the list window

// The topics of the help file (programDir\<language>.hel) that F1 shows, by
// the place they explain; the text is the topic's name in the file.
constexpr const char* helpStart = "Inizio di Ripulo";               // the start prompt
constexpr const char* helpNameChoice = "Scelta nome";               // the choice screen
constexpr const char* helpAddedList = "Elenco files aggiunti";      // the list browser
constexpr const char* helpRemovalQuestion = "Cancellazione files";  // the removal question

}  // namespace remover
