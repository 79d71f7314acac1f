// The catalogue lines and the help topics the tracker shows, by their role;
// those the shared services show too are in common/common_messages.h.
#pragma once

namespace tracker {

constexpr int msgSaveDirNotCreated = 3;    // the savings directory cannot be created
constexpr int msgNoRegister1 = 5;          // the no-register dialogue, first line
constexpr int msgNoRegister2 = 6;          // ... second line
constexpr int msgNoRegister3 = 7;          // ... third line
constexpr int lettersNoRegister = 8;       // accept, other savings directory, stop
constexpr int msgAskInstallName = 12;      // asks for the installation's name
constexpr int msgOrdinalLabel = 13;        // label before the installation's ordinal
constexpr int msgClash1 = 14;              // the savings-clash warning, four lines
constexpr int msgClash2 = 15;
constexpr int msgClash3 = 16;
constexpr int msgClash4 = 17;
constexpr int msgPendingNameLabel = 18;    // inside the second-run prompt, before the name
constexpr int msgTempMissing = 19;         // TEMP.DAT is missing
constexpr int msgListingStart = 20;        // start of a directory's listing line
constexpr int msgListingEnd = 21;          // end of a directory's listing line
constexpr int msgCompareLabel = 26;        // label of a comparison line
constexpr int msgFirstRunPrompt = 33;      // before the installation: a key goes on, Esc ends
constexpr int msgSecondRunPrompt = 34;     // after the installation: a key goes on, Esc ends
constexpr int msgPressKeyAfterFirst = 50;  // before the key wait after a first run
constexpr int msgMarkingLabel = 56;        // label of a marking line
constexpr int msgSaveDirLabel = 58;        // label before the savings directory
constexpr int msgCreatingSaveDir = 68;     // the savings directory is being created
constexpr int msgFirstRunNotice1 = 80;     // the notice at the end of a first run, 80 to 85
constexpr int msgFirstRunNotice6 = 85;

// The topics of the help file (programDir\<language>.hel) that F1 shows, by
// the place they explain; the text is the topic's name in the file.
constexpr const char* helpFirstRun = "Primo avviamento";                 // the first run's prompt
constexpr const char* helpSecondRun = "Secondo avviamento";              // the second run's prompt
constexpr const char* helpNoRegister = "Nessun salvataggio precedente";  // the no-register dialogue

}  // namespace tracker
