// The STEP translator on OCCT's XCAF reader and writer. Every read and write runs as
// one fenced kernel call: the kernel lock is held, OCCT exceptions and signals become
// error codes, and the messenger's printers are replaced for the call, so a broken
// file can neither stop the program nor print anything.
#include "kernel/psstep.h"

#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"
#include "kernel/exchangerecords.h"
#include "kernel/pkexchange.h"
#include "kernel/stepnesting.h"

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <Standard_CLocaleSentry.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Datum3D.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <Transfer_Binder.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <BRep_Builder.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <cmath>
#include <codecvt>
#include <fstream>
#include <locale>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace mk;

namespace {

struct Options {
    bool writeAP242 = false, solidToSolid = false, attributesOut = false, userDefined = false, attributesIn = false;
};
// One set of options serves the whole process, not one translator object: Read and Write look at
// it when they run, so a switch holds for later calls until it is changed or reset.
Options& options() {
    static Options o;
    return o;
}

void initialiseTranslatorOnce() {
    // If Init throws, the flag stays unset and the next call tries again. Read and Write call this
    // before they touch Interface_Static.
    static std::once_flag once;
    // Settings made before the controller's initialisation are silently ignored.
    std::call_once(once, [] { STEPControl_Controller::Init(); });
}

class ForwardingPrinter : public Message_Printer {
public:
    // The handler is borrowed and may be null, in which case messages are dropped. It has to
    // outlive the printer; here it belongs to the PsStepApi whose call is running.
    explicit ForwardingPrinter(const MessageHandler* handler) : handler_(handler) {}

protected:
    void send(const TCollection_AsciiString& text, const Message_Gravity gravity) const override {
        if (!handler_) return;
        MessageHandler::Callback callback = nullptr;
        switch (gravity) {
        case Message_Trace: callback = handler_->debug; break;
        case Message_Info: callback = handler_->info; break;
        case Message_Warning: callback = handler_->warning; break;
        // Alarms and failures both land here, the two gravities without a case of their own.
        default: callback = handler_->error; break;
        }
        if (callback) callback(text.ToCString());
    }

private:
    const MessageHandler* handler_;
};

// Replaces the default messenger's printers for the life of the guard.
class QuietMessenger {
public:
    // The default messenger is shared by the process, so whatever is changed here has to be put
    // back.
    explicit QuietMessenger(const MessageHandler* handler) : messenger_(Message::DefaultMessenger()) {
        // The copied sequence holds handles, which keep the former printers alive once the
        // messenger's own list is cleared.
        saved_ = messenger_->Printers();
        messenger_->ChangePrinters().Clear();
        messenger_->AddPrinter(new ForwardingPrinter(handler));
    }
    // Being a destructor, this also runs when an exception leaves the call early. The forwarding
    // printer has to go first, or it would stay behind with a pointer to a handler that may be
    // gone.
    ~QuietMessenger() {
        messenger_->ChangePrinters().Clear();
        for (Message_SequenceOfPrinters::Iterator it(saved_); it.More(); it.Next()) messenger_->AddPrinter(it.Value());
    }

private:
    Handle(Message_Messenger) messenger_;
    Message_SequenceOfPrinters saved_;
};

// An XCAF document that lives for one call.
class XcafDocument {
public:
    // The application is a singleton that lists each document it opens, so the document has to be
    // closed again or it would stay listed after the call.
    XcafDocument() : app_(XCAFApp_Application::GetApplication()) { app_->NewDocument("MDTV-XCAF", doc); }
    ~XcafDocument() {
        if (!doc.IsNull() && app_->CanClose(doc) == CDM_CCS_OK) app_->Close(doc);
    }
    Handle(XCAFDoc_ShapeTool) shapes() const { return XCAFDoc_DocumentTool::ShapeTool(doc->Main()); }
    Handle(XCAFDoc_ColorTool) colours() const { return XCAFDoc_DocumentTool::ColorTool(doc->Main()); }

    Handle(TDocStd_Document) doc;

private:
    Handle(XCAFApp_Application) app_;
};

// Compares the 3 by 4 matrix with the identity, column 4 being the translation: a shift of 5 along
// x puts 5 at (1, 4) and fails. Readers of an instance take a transform tag of 0 for the identity,
// so this decides whether a record is needed.
bool isIdentity(const gp_Trsf& t) {
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            if (std::abs(t.Value(r, c) - (r == c ? 1.0 : 0.0)) > 1e-12) return false;
    return true;
}

std::string utf8Of(const TCollection_ExtendedString& text) {
    // LengthOfCString counts UTF-8 bytes without the terminator, which ToUTF8CString writes as
    // well. A lone e with an acute accent takes 2 bytes, so the buffer has 3 and the result is cut
    // back to 2.
    std::string out(size_t(text.LengthOfCString()) + 1, '\0');
    // ToUTF8CString takes the pointer by reference, so it needs a variable of its own.
    char* buffer = out.data();
    const int length = text.ToUTF8CString(buffer);
    out.resize(size_t(std::max(length, 0)));
    return out;
}

std::string labelName(const TDF_Label& label) {
    Handle(TDataStd_Name) name;
    // A label without a name gives an empty string, which the callers read as nothing to set.
    if (!label.FindAttribute(TDataStd_Name::GetID(), name)) return {};
    return utf8Of(name->Get());
}

// --- attributes of records ---------------------------------------------------------

const Attrib* firstAttrib(const Record& record, int owner, const char* definition) {
    // Attributes refer to their definition by tag, so the name is translated first; an unknown
    // definition and an owner without attributes both give null. The result points into the record
    // and holds only while the record lives and that owner's list is unchanged.
    const auto def = Session::get().attdefByName(definition);
    auto it = record.attribs.find(owner);
    if (!def || it == record.attribs.end()) return nullptr;
    for (const Attrib& a : it->second)
        if (a.attdef == *def) return &a;
    return nullptr;
}

std::string nameOf(const Record& record) {
    // The plain name wins; the UTF-16 one is asked when the plain one is missing, empty or of
    // another type. Either way the result is UTF-8.
    if (const Attrib* a = firstAttrib(record, record.tag, "SDL/TYSA_NAME"); a && !a->fields.empty())
        if (auto text = std::get_if<std::string>(&a->fields[0]); text && !text->empty()) return *text;
    if (const Attrib* a = firstAttrib(record, record.tag, "SDL/TYSA_UNAME"); a && !a->fields.empty())
        if (auto text = std::get_if<std::u16string>(&a->fields[0]); text && !text->empty()) {
            try {
                return std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>().to_bytes(*text);
            } catch (const std::range_error&) {
                // Text with a broken surrogate pair cannot be converted. The part is then written
                // without a name instead of failing the whole file.
                return {};
            }
        }
    return {};
}

std::optional<Quantity_Color> colourOf(const Record& record, int owner, const char* definition) {
    const Attrib* a = firstAttrib(record, owner, definition);
    if (!a || a->fields.empty()) return std::nullopt;
    auto rgb = std::get_if<std::vector<double>>(&a->fields[0]);
    // Three components are needed, and further ones are ignored. Quantity_Color expects them
    // between 0 and 1, as linear RGB.
    if (!rgb || rgb->size() < 3) return std::nullopt;
    return Quantity_Color((*rgb)[0], (*rgb)[1], (*rgb)[2], Quantity_TOC_RGB);
}

void addAttrib(Record& record, int owner, const char* definition, Field value) {
    const auto def = Session::get().attdefByName(definition);
    // A session that lacks the definition drops the value silently, so a read does not fail for
    // want of an attribute.
    if (!def) return;
    // The new tag is registered under the record's own tag, which must therefore be set already.
    // Values are appended: a second one of the same definition would sit behind the first, and
    // firstAttrib would go on returning the first.
    record.attribs[owner].push_back(Attrib{Session::get().newTag(Kind::attrib, record.tag, owner), *def, {std::move(value)}});
}

void nameRecord(Record& record, const std::string& name) {
    if (!name.empty()) addAttrib(record, record.tag, "SDL/TYSA_NAME", name);
}

// --- reading ---------------------------------------------------------------------------

class PartBuilder {
public:
    // Lives for one read. Records are staged in the caller's edit, held by reference, and become
    // part of the session when Read commits it.
    PartBuilder(const XcafDocument& document, Edit& edit, bool attributes)
        : shapes(document.shapes()), colours(document.colours()), edit(edit), attributes(attributes) {}

    // The part of a label: a body, or an assembly of the label's components or of the
    // several solids of one shape. Labels met again give the same part. 0: nothing usable.
    int partOf(const TDF_Label& label) {
        // The entry is the label's path in the document, such as 0:1:1:3, and is unique within it,
        // so it can stand for the label as a key.
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);
        const std::string key = entry.ToCString();
        // A label found unusable is remembered too, as 0, and is not explored again.
        if (auto it = parts.find(key); it != parts.end()) return it->second;
        int part = 0;
        if (XCAFDoc_ShapeTool::IsAssembly(label)) {
            part = assemblyOf(label);
        } else {
            std::vector<TopoDS_Shape> pieces = piecesOf(XCAFDoc_ShapeTool::GetShape(label));
            // One piece becomes a plain body. A compound of three solids becomes an assembly with
            // three bodies and three instances, each without a transform because the pieces keep
            // their placement in their shapes. No pieces leaves the part at 0.
            if (pieces.size() == 1) {
                part = bodyOf(pieces.front(), label);
            } else if (pieces.size() > 1) {
                part = putAssembly(edit);
                for (const TopoDS_Shape& piece : pieces) putInstance(edit, part, bodyOf(piece, label), 0);
            }
        }
        parts.emplace(key, part);
        return part;
    }

private:
    int assemblyOf(const TDF_Label& label) {
        TDF_LabelSequence components;
        XCAFDoc_ShapeTool::GetComponents(label, components);
        // The assembly comes before its components because putInstance needs its tag.
        const int assembly = putAssembly(edit);
        for (TDF_LabelSequence::Iterator it(components); it.More(); it.Next()) {
            TDF_Label referred;
            if (!XCAFDoc_ShapeTool::GetReferredShape(it.Value(), referred)) continue;
            // Recursion handles nested assemblies. A bolt used four times is built at the first
            // component and looked up for the other three: one body, four instances.
            const int part = partOf(referred);
            if (part == 0) continue;
            const gp_Trsf placement = XCAFDoc_ShapeTool::GetLocation(it.Value()).Transformation();
            int transf = 0;
            // An identity placement gets no record; the instance then carries transform 0.
            if (!isIdentity(placement)) {
                auto record = std::make_shared<Record>();
                record->kind = Kind::transf;
                record->tag = Session::get().newTag(Kind::transf, 0);
                record->trsf = placement;
                edit.put(record);
                transf = record->tag;
            }
            const int instance = putInstance(edit, assembly, part, transf);
            const std::string name = labelName(it.Value());
            if (attributes && !name.empty()) {
                // The staged instance is not changed in place: a copy keeps its tag, takes the
                // name and is put back. The name belongs to this instance, so other uses of the
                // same part are unaffected.
                auto named = std::make_shared<Record>(*edit.find(instance));
                nameRecord(*named, name);
                edit.put(named);
            }
        }
        return assembly;
    }

    // Solids, else shells, else single faces (each as a sheet).
    static std::vector<TopoDS_Shape> piecesOf(const TopoDS_Shape& shape) {
        std::vector<TopoDS_Shape> pieces;
        if (shape.IsNull()) return pieces;
        for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) pieces.push_back(e.Current());
        // Once there is a solid, loose shells and faces beside it are not collected.
        if (!pieces.empty()) return pieces;
        for (TopExp_Explorer e(shape, TopAbs_SHELL); e.More(); e.Next()) pieces.push_back(e.Current());
        // The third argument skips faces inside a shell, which the loop above has already covered.
        // One shell with two loose faces beside it gives three pieces.
        for (TopExp_Explorer e(shape, TopAbs_FACE, TopAbs_SHELL); e.More(); e.Next()) {
            TopoDS_Shell shell;
            BRep_Builder builder;
            builder.MakeShell(shell);
            builder.Add(shell, e.Current());
            pieces.push_back(shell);
        }
        return pieces;
    }

    int bodyOf(const TopoDS_Shape& shape, const TDF_Label& label) {
        // The body is made first because its tag and its face tags own the attributes added below.
        auto record = makeBody(shape);
        if (attributes) {
            nameRecord(*record, labelName(label));
            Quantity_Color colour;
            // The surface colour is preferred, and the general colour is asked only when there is
            // none.
            if (colours->GetColor(label, XCAFDoc_ColorSurf, colour) || colours->GetColor(label, XCAFDoc_ColorGen, colour))
                addAttrib(*record, record->tag, "SDL/TYSA_COLOUR_2",
                          std::vector<double>{colour.Red(), colour.Green(), colour.Blue()});
            // Face colours sit on the label's sub-shape labels; asking by shape would
            // search the whole document once per face.
            TDF_LabelSequence subShapes;
            XCAFDoc_ShapeTool::GetSubShapes(label, subShapes);
            const BodyTopology& topo = *record->topo;
            for (TDF_LabelSequence::Iterator it(subShapes); it.More(); it.Next()) {
                Quantity_Color faceColour;
                if (!colours->GetColor(it.Value(), XCAFDoc_ColorSurf, faceColour)) continue;
                // The index is 0 for a sub-shape that is no face of this body, for example a face
                // of another solid split from the same label. The map counts from 1 and the tags
                // from 0, so index 3 belongs to faceTags[2].
                const int index = topo.faces.FindIndex(XCAFDoc_ShapeTool::GetShape(it.Value()));
                if (index > 0)
                    addAttrib(*record, topo.faceTags[size_t(index - 1)], "SDL/TYSA_COLOUR",
                              std::vector<double>{faceColour.Red(), faceColour.Green(), faceColour.Blue()});
            }
        }
        // Put last, when the record has all its attributes.
        edit.put(record);
        return record->tag;
    }

    Handle(XCAFDoc_ShapeTool) shapes;
    Handle(XCAFDoc_ColorTool) colours;
    Edit& edit;
    bool attributes;
    std::map<std::string, int> parts;  // by label entry
};

// --- what a read found wrong ----------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A STEP file is text: a control byte other than a line's end or a tab is no part of one.
bool holdsBinaryBytes(const std::string& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass for a control byte;
        // the cast keeps bytes above 0x7F acceptable.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && !isBlank(c) && c != '\f') || byte == 0x7F;
    });
}

// A STEP file opens with its standard's name and closes with the matching end line; one
// that stops before it was cut short, whatever the reader would make of the rest.
PSSTEP_ReadProblem framingProblem(const std::string& path) {
    // Binary mode keeps offsets and sizes in true bytes, which the seek to the tail relies on.
    std::ifstream in(path, std::ios::binary);
    if (!in) return PSSTEP_ReadProblem::damaged;
    std::string head(256, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A file shorter than 256 bytes fills part of the buffer; gcount gives what was really read.
    head.resize(size_t(in.gcount()));
    // A UTF-8 byte order mark takes three bytes and may precede the standard's name, as may
    // blanks.
    size_t start = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (start < head.size() && isBlank(head[start])) ++start;
    // Reached by an empty file and by one whose first 256 bytes hold nothing but blanks.
    if (start == head.size()) return PSSTEP_ReadProblem::empty_or_cut_short;
    if (head.compare(start, 12, "ISO-10303-21") != 0 || holdsBinaryBytes(head)) return PSSTEP_ReadProblem::not_step;
    // Reading past the end of a short file sets the stream's failure bits, and the seek would fail
    // until they are cleared.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return PSSTEP_ReadProblem::damaged;
    // A file of 1000 bytes is read from offset 744; one of 100 bytes is read whole, so head and
    // tail may overlap.
    const std::streamoff tailSize = std::min<std::streamoff>(size, 256);
    std::string tail(size_t(tailSize), '\0');
    in.seekg(size - tailSize);
    in.read(tail.data(), tailSize);
    tail.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    // A readable header followed by anything else is not cut short but no STEP file.
    if (holdsBinaryBytes(tail)) return PSSTEP_ReadProblem::not_step;
    // Looked for near the end rather than at it: some writers pad their files or add a comment.
    if (tail.rfind("END-ISO-10303-21;") == std::string::npos) return PSSTEP_ReadProblem::empty_or_cut_short;
    return PSSTEP_ReadProblem::none;
}

// Entities whose reading failed; the file's own header is not counted, so a header written
// loosely by another program does not refuse a sound model.
int entitiesWithFails(const Interface_CheckIterator& checks) {
    int failed = 0;
    // Warnings do not count: HasFailed is true for fails alone.
    for (Interface_CheckIterator it = checks; it.More(); it.Next())
        if (it.Number() > 0 && it.Value()->HasFailed()) ++failed;
    return failed;
}

// Entities whose transfer failed on the way, else roots that failed to give a shape. A root
// that gives nothing without a fault (a product without geometry) is no damage.
int untransferredEntities(STEPControl_Reader& reader) {
    const Handle(Transfer_TransientProcess) process = reader.WS()->TransferReader()->TransientProcess();
    // Without a transfer process nothing was transferred, so there is nothing to count.
    if (process.IsNull()) return 0;
    int failed = 0;
    for (Interface_CheckIterator it = process->CheckList(Standard_False); it.More(); it.Next())
        if (it.Value()->HasFailed()) ++failed;
    // Roots are looked at only when no entity failed, so one fault is not counted twice.
    if (failed > 0) return failed;
    for (int i = 1; i <= reader.NbRootsForTransfer(); ++i) {
        const Handle(Transfer_Binder) binder = process->Find(reader.RootForTransfer(i));
        // A root counts when it was tried, gave no result and its check holds a fail.
        if (!binder.IsNull() && !binder->HasResult() && binder->Check()->HasFailed()) ++failed;
    }
    return failed;
}

}  // namespace

SPAIFile::SPAIFile(const char* path) {
    // Thrown from the constructor, outside any fenced call, so the program meets a C++ exception
    // here and not an error code. Read and Write can then rely on a path that is not empty.
    if (!path || !*path) throw std::invalid_argument("SPAIFile: no path");
    path_ = path;
}

int SPAXVersion::api_get_version(SPAXVersion& version, bool& all_same) {
    version = SPAXVersion{};
    all_same = true;
    return 0;
}

namespace PSSTEP_OPTION {
// Assigning a fresh Options turns every switch off again.
void ResetOptions() { options() = Options{}; }
void PSSTEP_SetWriteAP242(bool on) { options().writeAP242 = on; }
void PSSTEP_SetConvSolidToSolid(bool on) { options().solidToSolid = on; }
void PSSTEP_SetPsToStepAttribTransfOpt(bool on) { options().attributesOut = on; }
void PSSTEP_SetTranslateUserDefinedAttributes(bool on) { options().userDefined = on; }
void PSSTEP_SetStepToPsAttribTransfOpt(bool on) { options().attributesIn = on; }
}  // namespace PSSTEP_OPTION

PsStepApi::PsStepApi() = default;
PsStepApi::~PsStepApi() = default;

MessageHandler* PsStepApi::GetMessageHandler(bool create) {
    // Made on first request and owned by this object, so the pointer lasts as long as the object
    // does. While no handler exists, Read and Write run silently.
    if (!handler_ && create) handler_ = std::make_unique<MessageHandler>();
    return handler_.get();
}

// A null callback switches reporting off. Read sends 1/0 before reading the file, 2/0 before the
// transfer and 2/1 after the commit; Write sends 3/0 once the labels are built and 3/1 once the
// file is written. The callback runs inside the fenced call, with the kernel lock held.
void PsStepApi::SetStatusCallBack(void (*callback)(const PSSTEP_Status&)) { status_ = callback; }

namespace {

// Labels of the written parts: bodies as simple shapes, assemblies as XCAF assemblies
// whose components carry the instances' names and placements.
class LabelWriter {
public:
    LabelWriter(const XcafDocument& document, bool attributes)
        : shapes(document.shapes()), colours(document.colours()), attributes(attributes) {}

    TDF_Label labelOf(const RecordPtr& record) {
        // Keyed by record tag, so a part used by several instances, or listed twice by the caller,
        // is written once and shared.
        if (auto it = labels.find(record->tag); it != labels.end()) return it->second;
        TDF_Label label = record->kind == Kind::assembly ? assemblyLabel(*record) : bodyLabel(*record);
        labels.emplace(record->tag, label);
        return label;
    }

private:
    TDF_Label bodyLabel(const Record& record) {
        // Standard_False keeps a body that is a compound as one simple shape; otherwise XCAF would
        // break it up into an assembly.
        const TDF_Label label = shapes->AddShape(record.topo->shape, Standard_False);
        if (!attributes) return label;
        // nameOf returns UTF-8, and Standard_True makes the string decode it; without it each byte
        // would become a character of its own.
        if (const std::string name = nameOf(record); !name.empty())
            TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), Standard_True));
        if (auto colour = colourOf(record, record.tag, "SDL/TYSA_COLOUR_2"))
            colours->SetColor(label, *colour, XCAFDoc_ColorSurf);
        const BodyTopology& topo = *record.topo;
        for (int i = 1; i <= topo.faces.Extent(); ++i)
            if (auto colour = colourOf(record, topo.faceTags[size_t(i - 1)], "SDL/TYSA_COLOUR")) {
                // Sub-shape labels are made for coloured faces alone. AddSubShape gives a null
                // label when it cannot place the face under the body, and the colour is then left
                // out.
                const TDF_Label face = shapes->AddSubShape(label, topo.faces(i));
                if (!face.IsNull()) colours->SetColor(face, *colour, XCAFDoc_ColorSurf);
            }
        return label;
    }

    TDF_Label assemblyLabel(const Record& assembly) {
        // Starts as an empty label and becomes an assembly as components are added; its compound
        // shape is brought up to date in Write.
        const TDF_Label label = shapes->NewShape();
        if (attributes)
            if (const std::string name = nameOf(assembly); !name.empty())
                TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), Standard_True));
        // Each member is an instance's tag, followed to its part and its transform. An instance or
        // part that no longer resolves is passed over.
        for (int tag : assembly.members) {
            auto instance = Session::get().resolve(tag);
            if (!instance || !instance->top) continue;
            auto part = Session::get().resolve(instance->top->part);
            if (!part || !part->top) continue;
            // A default gp_Trsf is the identity, which stands when the instance has no transform.
            gp_Trsf placement;
            if (auto transf = Session::get().resolve(instance->top->transfTag); transf && transf->top)
                placement = transf->top->trsf;
            // An explicit datum even for the identity: a component whose shape equals its
            // part's would have its name written onto the part instead.
            const TopLoc_Location location(Handle(TopLoc_Datum3D)(new TopLoc_Datum3D(placement)));
            // labelOf recurses here, so a subassembly is complete before it is placed as a
            // component.
            const TDF_Label component = shapes->AddComponent(label, labelOf(part->top), location);
            if (attributes && !component.IsNull())
                if (const std::string name = nameOf(*instance->top); !name.empty())
                    TDataStd_Name::Set(component, TCollection_ExtendedString(name.c_str(), Standard_True));
        }
        return label;
    }

    Handle(XCAFDoc_ShapeTool) shapes;
    Handle(XCAFDoc_ColorTool) colours;
    bool attributes;
    std::map<int, TDF_Label> labels;
};

}  // namespace

int PsStepApi::Write(int n, const int* parts, const SPAIFile& file) {
    return fenced("PsStepApi::Write", [&] {
        if (n <= 0 || !parts) fail(pkx::err::bad_argument, "parts", 2);
        std::vector<RecordPtr> records;
        // Every tag is checked before the translator starts, so one bad tag leaves the file
        // untouched.
        for (int i = 0; i < n; ++i) {
            auto r = Session::get().resolve(parts[i]);
            if (!r) fail(pkx::err::not_a_tag, "parts", 2, parts[i]);
            // A session-level entity has no top record, and a face resolves to its body, whose tag
            // differs from the one passed. Both are refused as the wrong class, with the tag in
            // the error.
            if (!r->top || (r->info.kind != Kind::body && r->info.kind != Kind::assembly) || r->top->tag != parts[i])
                fail(pkx::err::wrong_class, "parts", 2, parts[i]);
            records.push_back(r->top);
        }
        QuietMessenger quiet(handler_.get());
        // Numbers in the file use a point whatever locale the user interface installed.
        const Standard_CLocaleSentry cLocale;
        initialiseTranslatorOnce();
        // These settings belong to the process, so they are set for each call. The schema has to
        // be chosen before the writer exists, since the writer's model takes it up when it is
        // created.
        Interface_Static::SetCVal("write.step.schema", options().writeAP242 ? "AP242DIS" : "AP214IS");
        Interface_Static::SetCVal("write.step.unit", "MM");
        Interface_Static::SetCVal("xstep.cascade.unit", "MM");
        XcafDocument document;
        const bool attributes = options().attributesOut;
        LabelWriter labels(document, attributes);
        // The labels stay in the document, so the return value is not needed.
        for (const RecordPtr& record : records) labels.labelOf(record);
        // Runs after the last component is added, because it recomputes the assemblies' shapes
        // from their components.
        document.shapes()->UpdateAssemblies();
        if (status_) status_(PSSTEP_Status{3, 0});
        STEPCAFControl_Writer writer;
        writer.SetColorMode(attributes);
        writer.SetNameMode(attributes);
        // Transfer builds the STEP model in memory and Write puts it on disk; a failure of either
        // gives the same error.
        if (!writer.Transfer(document.doc, STEPControl_AsIs)) fail(pkx::err::file_failure, "file", 3);
        if (writer.Write(file.path().c_str()) != IFSelect_RetDone) fail(pkx::err::file_failure, "file", 3);
        if (status_) status_(PSSTEP_Status{3, 1});
    });
}

int PsStepApi::Read(const SPAIFile& file, int* n, int** parts) {
    // Cleared before the fenced call, so the report of an earlier read does not outlast this one.
    report_ = PSSTEP_ReadReport{};
    return fenced("PsStepApi::Read", [&] {
        if (!n || !parts) fail(pkx::err::bad_argument, "parts", 3);
        // Every refusal gives the caller the same file error; the report filled in just before
        // tells them apart and may carry a count of entities.
        auto refuse = [&](PSSTEP_ReadProblem problem, int unread = 0) {
            report_ = PSSTEP_ReadReport{problem, unread};
            fail(pkx::err::file_failure, "file", 1);
        };
        // This check and the nesting check work on the file itself, before the messenger or the
        // translator's settings are touched.
        if (const PSSTEP_ReadProblem framing = framingProblem(file.path()); framing != PSSTEP_ReadProblem::none)
            refuse(framing);
        if (stepnesting::nestsDeeperThan(file.path(), stepnesting::kDeepest))
            refuse(PSSTEP_ReadProblem::nested_too_deep);
        QuietMessenger quiet(handler_.get());
        const Standard_CLocaleSentry cLocale;
        initialiseTranslatorOnce();
        // Lengths arrive in millimetres whatever the file's unit: 1 inch becomes 25.4.
        Interface_Static::SetCVal("xstep.cascade.unit", "MM");
        XcafDocument document;
        STEPCAFControl_Reader reader;
        reader.SetColorMode(options().attributesIn);
        reader.SetNameMode(options().attributesIn);
        if (status_) status_(PSSTEP_Status{1, 0});
        const IFSelect_ReturnStatus read = reader.ReadFile(file.path().c_str());
        // RetVoid means the file was read but held nothing to work on, which is reported apart
        // from damage.
        if (read == IFSelect_RetVoid) refuse(PSSTEP_ReadProblem::nothing_inside);
        if (read != IFSelect_RetDone) refuse(PSSTEP_ReadProblem::damaged);
        // The reader skips what it cannot read and makes what is left: a shape short of a
        // face, or a sheet where a solid was. Such a file is refused rather than half read.
        STEPControl_Reader& steps = reader.ChangeReader();
        // Asked before the transfer, so a file with unreadable entities is refused before shapes
        // are built from it.
        if (const int unread = entitiesWithFails(steps.WS()->ModelCheckList(Standard_False)); unread > 0)
            refuse(PSSTEP_ReadProblem::damaged, unread);
        if (steps.NbRootsForTransfer() == 0) refuse(PSSTEP_ReadProblem::nothing_inside);
        if (status_) status_(PSSTEP_Status{2, 0});
        if (!reader.Transfer(document.doc)) refuse(PSSTEP_ReadProblem::damaged);
        // Transfer can report success although single entities failed, so the faults are counted
        // separately.
        if (const int untransferred = untransferredEntities(steps); untransferred > 0)
            refuse(PSSTEP_ReadProblem::damaged, untransferred);
        TDF_LabelSequence free;
        // Free shapes are those no assembly refers to. Nested parts are reached through their
        // assemblies and do not appear in the result on their own.
        document.shapes()->GetFreeShapes(free);
        Edit edit;
        PartBuilder builder(document, edit, options().attributesIn);
        std::vector<int> top;
        for (TDF_LabelSequence::Iterator it(free); it.More(); it.Next())
            if (const int part = builder.partOf(it.Value()); part != 0) top.push_back(part);
        // Nothing has been committed yet, so a refusal here leaves the partition as it was.
        if (top.empty()) refuse(PSSTEP_ReadProblem::nothing_inside);
        // The array is allocated before the commit, so running out of memory cannot leave parts in
        // the partition that the caller never hears of. keep comes last, when the commit has
        // succeeded.
        OutArrays out;
        *parts = out.add(top);
        *n = int(top.size());
        edit.commit();
        out.keep();
        if (status_) status_(PSSTEP_Status{2, 1});
    });
}
