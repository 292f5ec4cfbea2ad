// The kernel session: tags, state publication, attribute definitions, start and
// stop, the last-error record and the PK_SESSION_ / PK_ERROR_ functions.
#include "kernel/session.h"

#include "kernel/call.h"
#include "kernel/classes.h"
#include "kernel/pkedits.h"
#include "kernel/pkexchange.h"

#include <OSD.hxx>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <unordered_set>
#include <vector>

namespace mk {

// Built on first use and shared by the whole process; starting and stopping a session only changes
// its contents.
Session& Session::get() {
    static Session session;
    return session;
}

// Each thread has its own record, so a failure on one thread does not overwrite what another is
// about to ask for.
LastError& Session::last() {
    thread_local LastError record;
    return record;
}

// Recursive so that a thread already holding it through pkx::Hold can lock it again, as
// PKX_SESSION_fail_next_call_to does, without deadlock.
std::recursive_mutex& Session::mutex() {
    static std::recursive_mutex m;
    return m;
}

int Session::newTag(Kind kind, int top, int owner) {
    // The counter never wraps, and stopSession does not reset it, so a tag is not handed out twice
    // in the life of the process.
    if (nextTag == INT32_MAX) throw Error{pkx::err::internal_failure, nullptr, 0, 0, pkx::severity::fatal};
    int tag = nextTag++;
    // A top of 0 makes the new entity its own top; otherwise top names the entity whose record
    // holds it.
    registry[tag] = TagInfo{kind, top == 0 ? tag : top, owner};
    return tag;
}

namespace {
// For these kinds the top noted in the registry is only a first guess, which resolve confirms
// against the record itself.
bool isMovable(Kind kind) {
    return kind == Kind::face || kind == Kind::edge || kind == Kind::vertex || kind == Kind::loop || kind == Kind::attrib;
}
}  // namespace

std::optional<Resolved> Session::resolve(int tag) const {
    if (tag <= 0 || !started) return std::nullopt;
    // The registry only says that a tag was issued. An entry can outlast its entity until the next
    // sweep, so every branch below also checks that the entity exists now.
    const TagInfo* entry = registry.get(tag);
    if (!entry) return std::nullopt;
    const TagInfo& info = *entry;
    switch (info.kind) {
    // These four kinds are not part of the partition's entity map; they are looked up in the
    // session's own members and resolve without a record.
    case Kind::partition: return tag == partition ? std::optional(Resolved{info, tag, nullptr}) : std::nullopt;
    case Kind::pmark: return pmarks.count(tag) ? std::optional(Resolved{info, tag, nullptr}) : std::nullopt;
    case Kind::mark: return marks.count(tag) ? std::optional(Resolved{info, tag, nullptr}) : std::nullopt;
    case Kind::attdef: return attdefs.count(tag) ? std::optional(Resolved{info, tag, nullptr}) : std::nullopt;
    default: break;
    }
    auto confirms = [&](const Record& record) {
        switch (info.kind) {
        case Kind::face:
        case Kind::edge:
        case Kind::vertex:
        case Kind::loop: return record.topo && record.topo->byTag.count(tag) > 0;
        case Kind::attrib: {
            // Attributes are listed under their owner's tag, so an attribute is confirmed only if
            // its recorded owner still carries it in this record.
            auto owner = record.attribs.find(info.owner);
            if (owner == record.attribs.end()) return false;
            for (const Attrib& a : owner->second)
                if (a.tag == tag) return true;
            return false;
        }
        default: return false;
        }
    };
    auto rit = current->entities.find(info.top);
    if (rit == current->entities.end() || (isMovable(info.kind) && !confirms(*rit->second))) {
        // Faces, edges and their attributes move between bodies in booleans; after a
        // roll-back the body last recorded may not hold them, so look through the bodies.
        if (!isMovable(info.kind)) return std::nullopt;
        // A walk over all the bodies, reached only when the noted top fails. The result keeps the
        // old info.top beside the body really found, so callers should read the record, not
        // info.top.
        for (const auto& [top, record] : current->entities)
            if (record->kind == Kind::body && confirms(*record)) return Resolved{info, tag, record};
        return std::nullopt;
    }
    const Record& record = *rit->second;
    Resolved found{info, tag, rit->second};
    switch (info.kind) {
    case Kind::body:
    case Kind::point:
    case Kind::transf:
    case Kind::group:
    case Kind::mesh:
    case Kind::assembly:
    // These stand on their own in the entity map, so a tag whose top is another entity is refused.
    case Kind::instance: return info.top == tag ? std::optional(found) : std::nullopt;
    case Kind::surface:
    case Kind::curve:
        // A surface or curve either stands alone, as its own top, or is attached to a face or edge
        // of a body and is found through that body's maps.
        if (info.top == tag) return found;
        if (record.topo && record.topo->faceOfSurface.count(tag)) return found;
        if (record.topo && record.topo->edgeOfCurve.count(tag)) return found;
        return std::nullopt;
    case Kind::fin: return record.topo && record.topo->finOfTag.count(tag) ? std::optional(found) : std::nullopt;
    case Kind::face:
    case Kind::edge:
    case Kind::vertex:
    case Kind::loop:
    // Already confirmed above, either in the noted top or by the search through the bodies.
    case Kind::attrib: return found;
    default: return std::nullopt;
    }
}

void Session::collectIfDue() noexcept {
    // A sweep visits every stored state, so it waits until the registry has grown to the
    // threshold.
    if (!started || registry.size() < collectAt) return;
    try {
        collectUnreachableTags();
    } catch (...) {
        // Out of memory while sweeping: the entries simply stay until the next sweep.
    }
    // Set after a failed sweep as well, so that it is not retried at once. With 5000 entries left
    // the next sweep comes at 10000; with 1000 left it comes at 4096.
    collectAt = std::max<size_t>(4096, 2 * registry.size());
}

void Session::collectUnreachableTags() {
    // States share records that did not change between them, so each record is walked only once.
    std::unordered_set<const Record*> seen;
    // Tags are dense below the counter: a bit per tag marks the reachable ones far
    // cheaper than a hash set with a node per live tag.
    std::vector<bool> reachable(size_t(nextTag), false);
    auto reach = [&](int tag) {
        if (tag > 0 && tag < nextTag) reachable[size_t(tag)] = true;
    };
    auto visit = [&](const StatePtr& state) {
        if (!state) return;
        for (const auto& [tag, record] : state->entities) {
            if (!seen.insert(record.get()).second) continue;
            reach(record->tag);
            for (const auto& [owner, list] : record->attribs)
                for (const Attrib& a : list) reach(a.tag);
            if (!record->topo) continue;
            const BodyTopology& topo = *record->topo;
            for (const auto& [sub, ref] : topo.byTag) reach(sub);
            for (const auto& [face, surface] : topo.surfaceOfFace) reach(surface);
            for (const auto& [edge, curve] : topo.curveOfEdge) reach(curve);
            for (const auto& [fin, where] : topo.finOfTag) reach(fin);
        }
    };
    visit(current);
    // Tags that live only in a pmark's state must survive too, or rolling back to it would bring
    // back entities whose tags no longer resolve.
    for (const auto& [tag, pmark] : pmarks) visit(pmark.state);
    // Marking is complete before anything is erased. The session's own kinds are judged by their
    // containers, the others by the reachable bits; the range test comes first to keep the index
    // within the vector.
    registry.eraseIf([&](int tag, const TagInfo& info) {
        switch (info.kind) {
        case Kind::partition: return tag != partition;
        case Kind::pmark: return pmarks.count(tag) == 0;
        case Kind::mark: return marks.count(tag) == 0;
        case Kind::attdef: return attdefs.count(tag) == 0;
        default: return tag >= nextTag || !reachable[size_t(tag)];
        }
    });
}

void Session::moveTag(int tag, int top) {
    // An unknown tag is ignored. Only the registry's hint changes here, not the records that hold
    // the entity.
    if (TagInfo* info = registry.get(tag)) info->top = top;
}

int Session::classOf(const Resolved& r) const {
    switch (r.info.kind) {
    case Kind::partition: return pkx::cls::partition;
    case Kind::pmark: return pkx::cls::pmark;
    case Kind::mark: return pkx::cls::mark;
    case Kind::attdef: return pkx::cls::attdef;
    case Kind::body: return pkx::cls::body;
    case Kind::face: return pkx::cls::face;
    case Kind::edge: return pkx::cls::edge;
    case Kind::vertex: return pkx::cls::vertex;
    case Kind::loop: return pkx::cls::loop;
    case Kind::point: return pkx::cls::point;
    case Kind::transf: return pkx::cls::transf;
    case Kind::group: return pkx::cls::group;
    case Kind::attrib: return pkx::cls::attrib;
    case Kind::curve:
        // The polyline test comes before curveClass, which would otherwise be asked about the
        // record's curve. A curve attached to an edge gets only the general class.
        if (r.top->tag == r.tag && r.top->polyline) return pkx::cls::pline;
        return r.top->tag == r.tag ? curveClass(r.top->curve) : pkx::cls::curve;
    case Kind::fin: return pkx::cls::fin;
    case Kind::mesh: return pkx::cls::mesh;
    case Kind::assembly: return pkx::cls::assembly;
    case Kind::instance: return pkx::cls::instance;
    case Kind::surface: {
        if (r.top->tag == r.tag) return surfaceClass(r.top->surface);
        return pkx::cls::surf;  // attached: answered by the face module
    }
    }
    return 0;
}

void Session::publish(StatePtr next) {
    // The earlier state is not destroyed while a pmark still shares it, which is what makes
    // rolling back possible.
    current = std::move(next);
    // The new state is no longer the one the pmark recorded.
    atPmark = false;
}

std::optional<int> Session::attdefByName(const std::string& name) const {
    auto it = attdefNames.find(name);
    if (it == attdefNames.end()) return std::nullopt;
    return it->second;
}

const AttDef* Session::attdef(int tag) const {
    auto it = attdefs.find(tag);
    // The pointer reaches into the session's own table, so it must not be kept past stopSession,
    // which clears that table.
    return it == attdefs.end() ? nullptr : &it->second;
}

int Session::defineAttdef(AttDef def) {
    def.tag = newTag(Kind::attdef, 0);
    // The name must be indexed before def is moved into the table. A name defined again leads to
    // the newer definition, while the older one can still be found by its tag.
    attdefNames[def.name] = def.tag;
    int tag = def.tag;
    attdefs.emplace(tag, std::move(def));
    return tag;
}

void Session::startSession() {
    // All the refusals come before the session's fields change, so a failed start leaves it
    // stopped and it can be tried again.
    if (!hasFrustrum) throw Error{pkx::err::no_frustrum, nullptr, 0, 0, pkx::severity::fatal};
    if (started) fail(pkx::err::session_started);
    int code = 0;
    // The start callback is optional; without one the code stays 0 and counts as success.
    if (frustrum.start) frustrum.start(&code);
    if (code != 0) throw Error{pkx::err::file_failure, nullptr, 0, 0, pkx::severity::fatal};
    armSignals();
    // A new serial makes errors recorded in earlier sessions stale for PK_ERROR_ask_last.
    ++sessionSerial;
    current = std::make_shared<PartitionState>();
    started = true;
    // The partition takes the session's first tag and the five built-in definitions the next ones.
    // The 0 at the head of each definition is a placeholder that defineAttdef fills in.
    partition = newTag(Kind::partition, 0);
    using namespace pkx::cls;
    const int vertexClass = vertex;
    defineAttdef({0, "SDL/TYSA_COLOUR", attdef_class, {face, edge, body}, {}, {pkx::field::reals}});
    defineAttdef({0, "SDL/TYSA_COLOUR_2", attdef_class, {body}, {}, {pkx::field::reals}});
    defineAttdef({0, "SDL/TYSA_NAME", attdef_class, {body, face, edge, vertexClass, assembly, instance}, {},
                  {pkx::field::string}});
    defineAttdef(
        {0, "SDL/TYSA_UNAME", attdef_class, {body, face, edge, vertexClass, assembly, instance}, {}, {pkx::field::ustring}});
    // The layer's record on each blend face it made: kind and size, so the blend is
    // recognised again after any later edit, undo or transmit.
    defineAttdef({0, "MK_BLEND", attdef_class, {face}, {}, {pkx::field::reals}});
}

void Session::stopSession() {
    if (!started) fail(pkx::err::session_not_started);
    // The rollback store holds nothing of a stopped session: drop what we wrote.
    if (hasDeltas && deltas.remove)
        for (int key : deltaKeys) deltas.remove(key);
    deltaKeys.clear();
    pmarks.clear();
    marks.clear();
    attdefs.clear();
    attdefNames.clear();
    currentPmark = 0;
    atPmark = false;
    // An empty state rather than null, so current can still be dereferenced between sessions.
    current = std::make_shared<PartitionState>();
    partition = 0;
    // Nothing of a stopped session can be reached again; the counter goes on.
    registry.clear();
    // Back to the lowest threshold collectIfDue uses, since the registry is empty again.
    collectAt = 4096;
    started = false;
    int code = 0;
    // The session is already stopped at this point, so the code the callback reports changes
    // nothing.
    if (frustrum.stop) frustrum.stop(&code);
}

namespace {

const char* tokenName(int code) {
    using namespace pkx::err;
    // The names are string literals, so the returned pointer stays valid for good. A code not
    // listed gets the unknown name, so the result is never null.
    switch (code) {
    case not_a_tag: return "mk_err_not_a_tag";
    case wrong_class: return "mk_err_wrong_class";
    case bad_option: return "mk_err_bad_option";
    case attached_geometry: return "mk_err_attached_geometry";
    case rollback_store: return "mk_err_rollback_store";
    case file_failure: return "mk_err_file_failure";
    case not_transmit: return "mk_err_not_transmit";
    case modelling_failure: return "mk_err_modelling_failure";
    case check_failure: return "mk_err_check_failure";
    case unsupported: return "mk_err_unsupported";
    case session_not_started: return "mk_err_session_not_started";
    case session_started: return "mk_err_session_started";
    case no_frustrum: return "mk_err_no_frustrum";
    case bad_argument: return "mk_err_bad_argument";
    case owner_not_allowed: return "mk_err_owner_not_allowed";
    case internal_failure: return "mk_err_internal_failure";
    case attdef_exists: return "mk_err_attdef_exists";
    case bad_field: return "mk_err_bad_field";
    case not_on_curve: return "mk_err_not_on_curve";
    case eval_failed: return "mk_err_eval_failed";
    case degenerate_interval: return "mk_err_degenerate_interval";
    case radius_too_large: return "mk_err_radius_too_large";
    case chamfer_too_large: return "mk_err_chamfer_too_large";
    default: return "mk_err_unknown";
    }
}

}  // namespace

void recordError(const char* function, const Error& error) {
    // A missing argument name is stored as an empty string, and the flag after the severity tells
    // the two apart. The serial ties the record to the session it arose in.
    Session::last() = LastError{error.code,
                                function,
                                tokenName(error.code),
                                error.argument ? error.argument : "",
                                error.severity,
                                error.argument != nullptr,
                                error.argumentNumber,
                                error.entity,
                                Session::get().sessionSerial};
}

void armSignals() {
    // Only where nobody installed a handler, so a host's own handlers stay in
    // charge; and only the fault signals: hang-up, interrupt and quit keep
    // their meaning for the program.
    static std::once_flag once;
    // Signal handlers belong to the process, so later sessions do not install them again.
    std::call_once(once, [] {
        const int kept[] = {SIGHUP, SIGINT, SIGQUIT};
        struct sigaction saved[3];
        // A null new action only reads the handler in place. OSD::SetSignal may replace these
        // three along with the fault signals, so they are saved before and put back after it.
        for (int i = 0; i < 3; ++i) sigaction(kept[i], nullptr, &saved[i]);
        // SetUnhandled touches only signals still at their default action; the second argument
        // leaves floating-point exceptions untrapped.
        OSD::SetSignal(OSD_SignalMode_SetUnhandled, Standard_False);
        for (int i = 0; i < 3; ++i) sigaction(kept[i], &saved[i], nullptr);
    });
}

}  // namespace mk

using namespace mk;

int PK_SESSION_register_fru_2(const pkx::Frustrum* frustrum) {
    return fenced(
        "PK_SESSION_register_fru_2",
        [&] {
            Session& s = Session::get();
            // A running session was begun with the old callbacks and must also be ended with them,
            // so they cannot be swapped under it.
            if (s.started) fail(pkx::err::session_started);
            if (!frustrum) fail(pkx::err::bad_argument, "frustrum", 1);
            // Only the memory pair is required; the start and stop callbacks are tested for null
            // where they are used.
            if (!frustrum->allocate || !frustrum->release) fail(pkx::err::bad_argument, "frustrum", 1);
            // The table is copied, so the caller's struct need not outlive this call.
            s.frustrum = *frustrum;
            s.hasFrustrum = true;
        },
        Needs::nothing);
}

int PK_DELTA_register_callbacks(const pkx::DeltaCallbacks* callbacks) {
    return fenced(
        "PK_DELTA_register_callbacks",
        [&] {
            Session& s = Session::get();
            if (!callbacks) {  // none: marks are kept in memory only
                // The old callbacks stay in deltas but are not used, because hasDeltas is tested
                // first.
                s.hasDeltas = false;
                return;
            }
            const pkx::DeltaCallbacks& c = *callbacks;
            // All six or none: a partial set is refused and leaves the earlier registration in
            // force.
            if (!c.open_write || !c.open_read || !c.close || !c.write || !c.read || !c.remove)
                fail(pkx::err::bad_argument, "callbacks", 1);
            s.deltas = c;
            s.hasDeltas = true;
        },
        Needs::nothing);
}

int PK_SESSION_start(const pkx::SessionStartOptions*) {
    // The fence asks for no running session because there is none yet; startSession makes its own
    // checks.
    return fenced("PK_SESSION_start", [] { Session::get().startSession(); }, Needs::nothing);
}

int PK_SESSION_stop() {
    return fenced("PK_SESSION_stop", [] { Session::get().stopSession(); }, Needs::nothing);
}

// Roll-forward is always possible and facet bodies always allowed: accepted settings.
int PK_SESSION_set_roll_forward(bool) {
    // Nothing is stored, but the call still goes through the fence as the others do.
    return fenced("PK_SESSION_set_roll_forward", [] {});
}

int PK_SESSION_set_facet_geometry(int) {
    return fenced("PK_SESSION_set_facet_geometry", [] {});
}

int PK_SESSION_set_behaviour(int, int) {
    return fenced("PK_SESSION_set_behaviour", [] {});
}

int PK_SESSION_ask_partitions(int* n, int** partitions) {
    return fenced("PK_SESSION_ask_partitions", [&] {
        // One message covers both pointers, so a null n is also reported as the partitions
        // argument.
        if (!n || !partitions) fail(pkx::err::bad_argument, "partitions", 2);
        // There is exactly one partition in a session, so the answer is a list of one.
        Session& s = Session::get();
        *partitions = s.copyOut(std::vector<int>{s.partition});
        *n = 1;
    });
}

int PK_ERROR_ask_last(pkx::ErrorRecord* record) {
    return fenced(
        "PK_ERROR_ask_last",
        [&] {
            if (!record) fail(pkx::err::bad_argument, "record", 1);
            const Session& s = Session::get();
            // A record from another session reads as blank: after a failure in session 1, starting
            // again raises the serial to 2 and hides it. Until that start it can still be read,
            // even once session 1 has stopped.
            const LastError last = Session::last().session == s.sessionSerial ? Session::last() : LastError{};
            record->code = last.code;
            record->function = last.function;
            record->token = last.token;
            record->severity = last.severity;
            record->argument_known = last.argumentKnown;
            record->argument = last.argument;
            record->argument_number = last.argumentNumber;
            record->entity = last.entity;
        },
        Needs::nothing);
}

namespace {
// Atomic because PKX_SESSION_fail_next_call sets it without taking the session mutex.
std::atomic<bool> failNextCall{false};
// Read and written under the session mutex only.
std::string failNextCallTo;
}  // namespace

namespace mk {
bool takeInjectedFailure(const char* function) {
    // The exchange reads and clears in one step, so one request fails one call. It is used up
    // before the named request, which then stays armed.
    if (failNextCall.exchange(false)) return true;
    // Calls to other functions leave the named request waiting for its own function.
    if (failNextCallTo.empty() || !function || failNextCallTo != function) return false;
    failNextCallTo.clear();
    return true;
}
}  // namespace mk

// The lock lasts as long as the object, which must be destroyed on the thread that made it, since
// only the owner may unlock the mutex.
pkx::Hold::Hold() { mk::Session::mutex().lock(); }
pkx::Hold::~Hold() { mk::Session::mutex().unlock(); }

int PKX_SESSION_fail_next_call() {
    failNextCall = true;
    return 0;
}

int PKX_SESSION_fail_next_call_to(const char* function) {
    std::lock_guard<std::recursive_mutex> lock(mk::Session::mutex());
    // A null name disarms the request, because an empty string means that none is waiting.
    failNextCallTo = function ? function : "";
    return 0;
}
