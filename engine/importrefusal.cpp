/*
 * Turns an import refusal into the sentence the user reads. textOf picks a whole sentence by
 * reason, and by count where singular and plural differ, and fetches it through the localization
 * table; filled then puts the count, the cause and the cleaned file name into its placeholders.
 * The sentences double as lookup keys, so rewording one here without the catalogue makes it show
 * in English in every language. Nothing is kept between calls.
 */
#include "engine/importrefusal.h"

#include "engine/localization.h"
#include "engine/readablename.h"

namespace zp {

namespace {

// Replaces the first occurrence of each placeholder and leaves a text without one alone, so a
// caller can pass all three values whatever the sentence uses. The file name goes in last: a file
// called "%d.step" keeps its name, because the search for "%d" is over by then. With count 3, "%d
// entities" becomes "3 entities".
std::string filled(std::string text, std::string const& fileName, int count, std::string const& cause) {
    if (auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, cause);
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, fileName);
    return text;
}

std::string textOf(ImportRefusal const& refusal) {
    using Reason = ImportRefusal::Reason;
    // The singular sentences spell out the 1 and have no "%d", so filled changes only the file
    // name in them.
    const bool one = refusal.count == 1;
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a new reason without a sentence.
    switch (refusal.reason) {
    case Reason::EmptyOrCutShort:
        return Localization::localized("Impossible to import the file {}: it is empty or cut short.");
    case Reason::NotStep: return Localization::localized("Impossible to import the file {}: it is not a STEP file.");
    case Reason::Damaged:
        // Zero or less means nobody counted, and the sentence then gives no number. A count of 1
        // takes the singular below, and 4 gives "4 entities could not be read".
        if (refusal.count <= 0) return Localization::localized("Impossible to import the file {}: it is damaged.");
        return one ? Localization::localized("Impossible to import the file {}: it is damaged, 1 entity could not be read.")
                   : Localization::localized(
                         "Impossible to import the file {}: it is damaged, %d entities could not be read.");
    case Reason::UnsoundBodies:
        return one ? Localization::localized("Impossible to import the file {}: it is damaged, 1 body in it is not sound.")
                   : Localization::localized(
                         "Impossible to import the file {}: it is damaged, %d bodies in it are not sound.");
    case Reason::NothingInside:
        return Localization::localized("Impossible to import the file {}: there is no solid or surface in it.");
    case Reason::OtherSystem:
        return Localization::localized(
            "Impossible to import the file {}: it was written by another system. Bring the model in as a STEP file.");
    case Reason::NotAProject: return Localization::localized("Impossible to import the file {}: it is not a Morvel project.");
    case Reason::TooLarge:
        return Localization::localized("Impossible to import the file {}: it is too large for the free disk space.");
    case Reason::StoreNotWritable:
        return Localization::localized("Impossible to import the file {}: Morvel's data folder cannot be written.");
    case Reason::NotImportable:
        return Localization::localized("Impossible to import the file {}: Morvel cannot import files of this kind.");
    case Reason::ThumbnailTooLarge:
        return Localization::localized("Impossible to import the file {}: its thumbnail is larger than a project's can be.");
    case Reason::PropertyFileTooLarge:
        return Localization::localized(
            "Impossible to import the file {}: the file holding its project name is larger than a project's can be.");
    case Reason::EmptyDatabase:
        return Localization::localized("Impossible to import the file {}: it is damaged, its database is empty.");
    case Reason::NoProjectTables:
        return Localization::localized(
            "Impossible to import the file {}: it is damaged, its database holds no project tables.");
    case Reason::UnsafeEntryNames:
        return Localization::localized("Impossible to import the file {}: the names of its entries are not safe to unpack.");
    case Reason::TooManyEntries:
        // The count is the limit here, not what was found: 1000 reads "more than 1000 entries".
        // Singular and plural are not told apart.
        return Localization::localized("Impossible to import the file {}: it holds more than %d entries.");
    case Reason::NotTransmit:
        return Localization::localized("Impossible to import the file {}: it is not a transmit file.");
    case Reason::NestedTooDeep:
        return Localization::localized("Impossible to import the file {}: its entities nest deeper than %d levels.");
    case Reason::NotFound: return Localization::localized("Impossible to import the file {}: it was not found.");
    case Reason::NotRegularFile:
        return Localization::localized("Impossible to import the file {}: it is not a regular file.");
    case Reason::NotReadable:
        // The only sentence that shows the cause; an empty one would leave bare parentheses.
        return Localization::localized("Impossible to import the file {}: it cannot be read (%s).");
    }
    // Reached only by a value outside the enumeration. It has no "{}", so the file name is not
    // shown.
    return Localization::localized("Impossible to import the file");
}

}  // namespace

std::string importRefusalMessage(ImportRefusal const& refusal, std::string const& fileName) {
    // A file's name is whatever its maker chose: shown without what would draw as boxes
    // or turn the reason around.
    return filled(textOf(refusal), readableName(fileName), refusal.count, refusal.cause);
}

}  // namespace zp
