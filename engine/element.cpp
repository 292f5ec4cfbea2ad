#include "engine/element.h"

namespace zp {

uint32_t Element::_nextElementId = 0;

Element::Element() : zephanId(ZephanId::Type::ElementDefault, ++_nextElementId, 0) {}

}  // namespace zp
