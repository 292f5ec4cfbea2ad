// The name of a project's copy: a trailing number counts up by one ("Bracket7" →
// "Bracket 8"), any other name gets " 1". The copy's name comes from the source
// alone; names already in the list are not consulted.
#pragma once

#include <QString>

QString duplicateName(QString const& name);
