// TIDY!'s command line: TIDY! [source] dest.
#pragma once

namespace consolidator {

/// Reads the arguments into sourceDir and destDir. One argument is the
/// destination (sourceDir keeps [SaveDir]), two are the source and the
/// destination, whatever they begin with. No argument, more than two, or one of
/// "/?", "/H", "/h" (letter case counts) writes the syntax text; one other
/// argument that begins with "/" writes the two error lines. Both set
/// stopRequested; a help option also sets the end status back to 0.
void readCommandLine();

/// The syntax text, in both languages whatever the language is.
void writeSyntaxText();

}  // namespace consolidator
