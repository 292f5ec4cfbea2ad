#include "engine/formatter.h"

namespace zp {

double Formatter::millimetersPerUnit(UnitLength unit) {
    switch (unit) {
    case UnitLength::Millimeter: return 1.0;
    case UnitLength::Centimeter: return 10.0;
    case UnitLength::Meter: return 1000.0;
    case UnitLength::Inch: return 25.4;
    case UnitLength::Foot: return 304.8;
    }
    return 1.0;
}

double Formatter::convertLength(double value, UnitLength from, UnitLength to) {
    return value * millimetersPerUnit(from) / millimetersPerUnit(to);
}

}  // namespace zp
