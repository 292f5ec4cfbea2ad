// The STEP translator: reads STEP files into bodies and assemblies of the running
// session and writes bodies to STEP files (AP242 or AP214), carrying names and
// colours. One translator object per read or write. Lengths inside files are
// converted by the translator: a body of 10 mm reads as 0.01 m whatever the file's unit.
#pragma once

#include <memory>
#include <string>

struct PSSTEP_Status {
    int phase = 0;  // 1 reading, 2 transferring, 3 writing
    double fraction = 0;
};

// Where the translator's messages go: each kind to its callback, none printed.
class MessageHandler {
public:
    using Callback = void (*)(const char* text);
    void RegisterErrorCallback(Callback callback) { error = callback; }
    void RegisterWarningCallback(Callback callback) { warning = callback; }
    void RegisterInfoCallback(Callback callback) { info = callback; }
    void RegisterDebugCallback(Callback callback) { debug = callback; }

    Callback error = nullptr, warning = nullptr, info = nullptr, debug = nullptr;
};

// The file of one read or write; a null or empty path throws std::invalid_argument.
class SPAIFile {
public:
    explicit SPAIFile(const char* path);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class SPAXVersion {
public:
    int major = 1, minor = 0;
    // all_same: every part of the translator carries the same version (always, here).
    static int api_get_version(SPAXVersion& version, bool& all_same);
};

// Process-wide translator options; ResetOptions puts every one back to false.
namespace PSSTEP_OPTION {
void ResetOptions();
void PSSTEP_SetWriteAP242(bool on);
void PSSTEP_SetConvSolidToSolid(bool on);
void PSSTEP_SetPsToStepAttribTransfOpt(bool on);
void PSSTEP_SetTranslateUserDefinedAttributes(bool on);
void PSSTEP_SetStepToPsAttribTransfOpt(bool on);
}  // namespace PSSTEP_OPTION

// Why the last Read gave nothing, in terms a user can act on.
enum class PSSTEP_ReadProblem { none, empty_or_cut_short, not_step, damaged, nothing_inside, nested_too_deep };
struct PSSTEP_ReadReport {
    PSSTEP_ReadProblem problem = PSSTEP_ReadProblem::none;
    // Entities of a damaged file that could not be read, or roots that could not be made into shapes.
    int unreadEntities = 0;
};

class PsStepApi {
public:
    PsStepApi();
    ~PsStepApi();
    PsStepApi(const PsStepApi&) = delete;
    PsStepApi& operator=(const PsStepApi&) = delete;

    // The translator's own handler, made on the first call with create set.
    MessageHandler* GetMessageHandler(bool create);
    void SetStatusCallBack(void (*callback)(const PSSTEP_Status& status));

    // 0 when the file was written; parts are bodies or assemblies, written with their
    // names and colours when the attribute option is on. Nothing is written for an empty list.
    int Write(int n, const int* parts, const SPAIFile& file);
    // 0 with the top-level parts (bodies and assemblies; an array the caller frees with
    // PK_MEMORY_free); anything else creates nothing and says why in ReadReport. A file with
    // entities that could not be read, or roots that could not be transferred, is refused.
    int Read(const SPAIFile& file, int* n, int** parts);
    const PSSTEP_ReadReport& ReadReport() const { return report_; }

private:
    std::unique_ptr<MessageHandler> handler_;
    PSSTEP_ReadReport report_;
    void (*status_)(const PSSTEP_Status&) = nullptr;
};
