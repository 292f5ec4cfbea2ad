// Identity through operations: images of tagged sub-shapes from the history, splits
// (the largest image keeps the tag), merges (the oldest tag survives), new tags in
// MapShapes order, body tags per lump and the attributes that travel with them.
#include "kernel/tagtransfer.h"

#include "kernel/boundarymeasures.h"
#include "kernel/classes.h"
#include "kernel/session.h"

#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace mk {

namespace {

constexpr std::array<Kind, 4> kKinds{Kind::face, Kind::edge, Kind::vertex, Kind::loop};

TopAbs_ShapeEnum typeOf(Kind kind) {
    switch (kind) {
    case Kind::face: return TopAbs_FACE;
    case Kind::edge: return TopAbs_EDGE;
    case Kind::loop: return TopAbs_WIRE;
    default: return TopAbs_VERTEX;
    }
}

double measure(const TopoDS_Shape& sub) {
    GProp_GProps props;
    switch (sub.ShapeType()) {
    case TopAbs_FACE:
        if (const auto area = boundaryArea(sub)) return *area;
        BRepGProp::SurfaceProperties(sub, props);
        return props.Mass();
    case TopAbs_EDGE:
    case TopAbs_WIRE: BRepGProp::LinearProperties(sub, props); return props.Mass();
    default: return 0;
    }
}

// A lump's size for choosing the largest: closed form where the faces allow it.
double lumpSize(const TopoDS_Shape& lump) {
    if (TopExp_Explorer(lump, TopAbs_SOLID).More())
        if (const auto volume = boundaryVolume(lump)) return std::abs(*volume);
    return sizeOf(lump);
}

bool isColour(int attdef) {
    const AttDef* def = Session::get().attdef(attdef);
    return def && (def->name == "SDL/TYSA_COLOUR" || def->name == "SDL/TYSA_COLOUR_2");
}

// Where a result sub-shape sits: lump and 1-based index in that lump's map.
struct Place {
    int lump = -1;
    int index = 0;
    bool operator<(const Place& o) const { return std::tie(lump, index) < std::tie(o.lump, o.index); }
};

// A tag landing on a result sub-shape: primary when it keeps its tag, otherwise a
// split piece that gets a new tag and copies of the source's attributes.
struct Claim {
    int tag = 0;
    int source = 0;  // input index holding the tag
    bool primary = true;
};

// A changed planar face whose former face carries facets that can seed its mesh.
bool seedsMesh(const TopoDS_Shape& former, const TopoDS_Shape& face) {
    if (former.IsSame(face)) return false;
    TopLoc_Location loc;
    if (BRep_Tool::Triangulation(TopoDS::Face(former), loc).IsNull()) return false;
    return !Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(TopoDS::Face(face), loc)).IsNull();
}

}  // namespace

std::vector<TopoDS_Shape> lumpsOf(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Shape> lumps;
    if (shape.IsNull()) return lumps;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) lumps.push_back(it.Current());
    if (!lumps.empty()) return lumps;
    for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next()) lumps.push_back(it.Current());
    BRep_Builder builder;
    for (TopExp_Explorer it(shape, TopAbs_FACE, TopAbs_SHELL); it.More(); it.Next()) {
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        builder.Add(shell, it.Current());
        lumps.push_back(shell);
    }
    if (!lumps.empty()) return lumps;
    if (!TopExp_Explorer(shape, TopAbs_VERTEX).More()) return {};  // an empty compound
    return {shape};
}

double sizeOf(const TopoDS_Shape& shape) {
    GProp_GProps props;
    if (TopExp_Explorer(shape, TopAbs_SOLID).More()) BRepGProp::VolumeProperties(shape, props);
    else if (TopExp_Explorer(shape, TopAbs_FACE).More()) BRepGProp::SurfaceProperties(shape, props);
    else BRepGProp::LinearProperties(shape, props);
    return std::abs(props.Mass());
}

int tagOfSubShape(const Record& body, const TopoDS_Shape& sub) {
    if (!body.topo || sub.IsNull()) return 0;
    const BodyTopology& topo = *body.topo;
    for (Kind kind : kKinds) {
        if (sub.ShapeType() != typeOf(kind)) continue;
        int index = topo.mapOf(kind).FindIndex(sub);
        return index > 0 ? topo.tagsOf(kind)[index - 1] : 0;
    }
    return 0;
}

Transferred TagTransfer::transfer(const TopoDS_Shape& result, const BRepTools_History& history) const {
    Session& session = Session::get();
    Transferred out;
    const std::vector<TopoDS_Shape> lumps = lumpsOf(result);

    std::vector<std::shared_ptr<BodyTopology>> topos;
    for (const TopoDS_Shape& lump : lumps) {
        auto topo = std::make_shared<BodyTopology>();
        topo->shape = lump;
        for (Kind kind : kKinds) {
            TopExp::MapShapes(lump, typeOf(kind), topo->mapOf(kind));
            topo->tagsOf(kind).assign(size_t(topo->mapOf(kind).Extent()), 0);
        }
        topos.push_back(topo);
    }
    auto find = [&](Kind kind, const TopoDS_Shape& s) -> std::optional<Place> {
        for (size_t l = 0; l < topos.size(); ++l)
            if (int i = topos[l]->mapOf(kind).FindIndex(s)) return Place{int(l), i};
        return std::nullopt;
    };

    // Images of every tagged input sub-shape.
    std::map<std::pair<Kind, Place>, std::vector<Claim>> claims;
    std::map<Place, TopoDS_Face> formers;  // changed planar faces -> a meshed face they replaced
    for (size_t src = 0; src < inputs_.size(); ++src) {
        const BodyTopology& topo = *inputs_[src]->topo;
        for (Kind kind : kKinds) {
            const TopTools_IndexedMapOfShape& map = topo.mapOf(kind);
            const std::vector<int>& tags = topo.tagsOf(kind);
            for (int i = 1; i <= map.Extent(); ++i) {
                const TopoDS_Shape& x = map(i);
                std::vector<Place> images;
                if (kind != Kind::loop && history.IsRemoved(x)) continue;
                if (kind != Kind::loop)
                    for (const TopoDS_Shape& image : history.Modified(x))
                        if (auto place = find(kind, image)) {
                            images.push_back(*place);
                            if (kind == Kind::face && seedsMesh(x, image)) formers.emplace(*place, TopoDS::Face(x));
                        }
                if (images.empty())
                    if (auto place = find(kind, x)) images.push_back(*place);
                if (images.empty()) continue;
                std::sort(images.begin(), images.end());
                images.erase(std::unique(images.begin(), images.end(),
                                         [](const Place& a, const Place& b) { return !(a < b) && !(b < a); }),
                             images.end());
                if (images.size() > 1) {
                    // A split: the largest piece keeps the tag; ties keep result order.
                    std::vector<double> sizes;
                    for (const Place& p : images) sizes.push_back(measure(topos[size_t(p.lump)]->mapOf(kind)(p.index)));
                    size_t largest = 0;
                    for (size_t k = 1; k < images.size(); ++k)
                        if (sizes[k] > sizes[largest] * (1 + 1e-9)) largest = k;
                    std::rotate(images.begin(), images.begin() + long(largest), images.begin() + long(largest) + 1);
                }
                for (size_t k = 0; k < images.size(); ++k)
                    claims[{kind, images[k]}].push_back(Claim{tags[size_t(i - 1)], int(src), k == 0});
            }
        }
    }

    // Body tags before any new sub-entity tag, so each is registered with its body.
    // The target's tag goes to its largest lump among those holding its faces' images.
    std::vector<int> bodyTags(lumps.size(), 0);
    const Record* target = inputs_.empty() ? nullptr : inputs_.front().get();
    if (target && !lumps.empty()) {
        std::vector<bool> holdsTarget(lumps.size(), false);
        for (const auto& [key, list] : claims)
            for (const Claim& c : list)
                if (c.source == 0) holdsTarget[size_t(key.second.lump)] = true;
        if (std::none_of(holdsTarget.begin(), holdsTarget.end(), [](bool b) { return b; }))
            holdsTarget.assign(lumps.size(), true);
        std::optional<size_t> keeper;
        double best = -1;
        const bool choice = std::count(holdsTarget.begin(), holdsTarget.end(), true) > 1;
        for (size_t l = 0; l < lumps.size(); ++l) {
            if (!holdsTarget[l]) continue;
            const double size = choice ? lumpSize(lumps[l]) : 0;
            // Ties within a relative 1e-9 go to the earlier lump.
            if (!keeper || size > best * (1 + 1e-9)) {
                best = size;
                keeper = l;
            }
        }
        bodyTags[*keeper] = target->tag;
    }
    for (int& tag : bodyTags)
        if (!tag) tag = session.newTag(Kind::body, 0);

    // Settle the claims: the oldest primary tag survives a merge; a piece with only
    // split claims gets a new tag and copies of its source's attributes.
    std::vector<AttribTable> attribs(lumps.size());
    auto carry = [&](int lump, int owner, const Claim& from, bool copy) {
        const AttribTable& table = inputs_[size_t(from.source)]->attribs;
        auto it = table.find(from.tag);
        if (it == table.end()) return;
        auto& list = attribs[size_t(lump)][owner];
        for (const Attrib& a : it->second) {
            if (copy) {
                list.push_back(Attrib{session.newTag(Kind::attrib, bodyTags[size_t(lump)], owner), a.attdef, a.fields});
            } else {
                list.push_back(a);
                session.moveTag(a.tag, bodyTags[size_t(lump)]);
            }
        }
    };
    for (auto& [key, list] : claims) {
        const auto& [kind, place] = key;
        int& slot = topos[size_t(place.lump)]->tagsOf(kind)[size_t(place.index - 1)];
        const Claim* keep = nullptr;
        for (const Claim& c : list)
            if (c.primary && (!keep || c.tag < keep->tag)) keep = &c;
        if (keep) {
            slot = keep->tag;
            session.moveTag(slot, bodyTags[size_t(place.lump)]);
            carry(place.lump, slot, *keep, false);
        } else {
            slot = session.newTag(kind, bodyTags[size_t(place.lump)]);
            carry(place.lump, slot, list.front(), true);
        }
    }

    for (const auto& [place, former] : formers) topos[size_t(place.lump)]->formerFaces.emplace(place.index, former);

    // New sub-shapes, in MapShapes order, and the records.
    for (size_t l = 0; l < lumps.size(); ++l) {
        BodyTopology& topo = *topos[l];
        for (Kind kind : kKinds) {
            std::vector<int>& tags = topo.tagsOf(kind);
            for (size_t i = 0; i < tags.size(); ++i) {
                if (!tags[i]) tags[i] = session.newTag(kind, bodyTags[l]);
                topo.byTag.emplace(tags[i], SubRef{kind, int(i + 1)});
            }
        }
        auto record = std::make_shared<Record>();
        record->kind = Kind::body;
        record->tag = bodyTags[l];
        record->topo = topos[l];
        record->bodyType = bodyTypeOf(lumps[l]);
        record->facet = target && target->facet;
        record->attribs = std::move(attribs[l]);
        out.bodies.push_back(std::move(record));
    }

    // Body attributes: all stay with the lump keeping the target's tag; colours are
    // copied to every other lump (split off the target); names stay on one lump only.
    if (target) {
        auto own = target->attribs.find(target->tag);
        if (own != target->attribs.end()) {
            for (auto& record : out.bodies) {
                auto& list = record->attribs[record->tag];
                for (const Attrib& a : own->second) {
                    if (record->tag == target->tag) list.push_back(a);
                    else if (isColour(a.attdef))
                        list.push_back(Attrib{session.newTag(Kind::attrib, record->tag, record->tag), a.attdef, a.fields});
                }
                if (list.empty()) record->attribs.erase(record->tag);
            }
        }
    }
    for (const RecordPtr& input : inputs_) {
        bool kept = std::any_of(out.bodies.begin(), out.bodies.end(),
                                [&](const auto& r) { return r->tag == input->tag; });
        if (!kept) out.consumed.push_back(input->tag);
    }
    return out;
}

}  // namespace mk
