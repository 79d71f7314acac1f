// The closing summary of a transfer: the installations copied and each that
// was not, with its reason, in as many rows as the screen holds below the
// transfer's own lines, so that it stays in sight at the closing key wait.
#pragma once
#include <cstddef>
#include <string>

namespace consolidator {

/// Rows the summary may take at most, whatever the screen's height: the
/// count line and an entry a row, the last row saying how many more there are
/// when they do not fit.
constexpr std::size_t summaryRows = 16;

/// Writes the summary of installationsCopied and notCopied (nothing about
/// failures when notCopied is empty). Each entry takes one row: a longer one
/// is cut at the screen's width.
void writeTransferSummary();

/// The reasons an installation or a register line was not copied, in the
/// program's language.
std::string reasonFullDestination(const std::string& file);
std::string reasonOtherContent(const std::string& destinationPath);
std::string reasonCopyError(unsigned status, const std::string& file);
std::string reasonNoNumber();
std::string reasonLineTooLong();

}  // namespace consolidator
