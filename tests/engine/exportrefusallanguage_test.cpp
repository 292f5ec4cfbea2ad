// A refused export in the user's language, from the program's own catalogue. The
// process's text table is switched to German here, so this runs in a program of its own.
#include "engine/exportrefusal.h"
#include "engine/localization.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using zp::ExportRefusal;
using Reason = ExportRefusal::Reason;

TEST(ExportRefusalLanguage, TheReasonIsSaidInGerman) {
    Localization::LocalizationManager::shared()->loadMessages("de_DE", MORVEL_RESOURCES_DIR "/zephan.xcstrings");
    struct Case {
        ExportRefusal refusal;
        const char* text;
    };
    const Case cases[] = {
        {{Reason::NothingInProject},
         "Datei kann nicht exportiert werden a.stl: Das Projekt enthält nichts, was geschrieben werden kann."},
        {{Reason::NothingVisible},
         "Datei kann nicht exportiert werden a.stl: Es gibt keinen sichtbaren Körper zum "
         "Schreiben, und ausgeblendete werden ausgelassen."},
        {{Reason::OnlyMeshes},
         "Datei kann nicht exportiert werden a.stl: Netze werden in dieses Format nicht "
         "geschrieben, und es gibt keinen Körper zum Schreiben."},
        {{Reason::NotWritten, ENOSPC},
         "Datei kann nicht exportiert werden a.stl: Die Datei konnte nicht geschrieben "
         "werden, auf dem Datenträger ist kein Platz mehr frei."},
        {{Reason::KernelRefused, 0, "mk_err_unsupported"},
         "Datei kann nicht exportiert werden a.stl: Der Modellierkern konnte das Modell nicht schreiben "
         "(mk_err_unsupported)."},
    };
    for (auto const& c : cases) EXPECT_EQ(zp::exportRefusalMessage(c.refusal, "a.stl"), c.text);
}

}  // namespace
