#include "tweaks/tweak_classes.h"

#include <istream>
#include <new>
#include <ostream>
#include <utility>

#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/value_text.h"

namespace {

// Reads the tweak's value line; a missing line reads as an empty one, so its
// absence is reported like a line for another control.
template <class Reader>
int32_t ReadValueLine(std::istream& stream, Reader read) {
    char line[kLineBufferSize];
    if (!ReadLine(stream, line)) {
        line[0] = '\0';
    }
    return read(line);
}

}  // namespace

int32_t QM_Tweak_Int::Read(std::istream& stream, void*) {
    return ReadValueLine(
        stream, [this](const char* line) { return ReadWholeNumber(line, kTweakLabel, &value_); });
}
int32_t QM_Tweak_Int::Write(std::ostream& stream, void*) {
    return WriteWholeNumber(stream, kTweakLabel, value_, kTweakIndent);
}
void QM_Tweak_Int::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_Int>(&from)) {
        value_ = source->value_;
    }
}

int32_t QM_Tweak_Float::Read(std::istream& stream, void*) {
    return ReadValueLine(
        stream, [this](const char* line) { return ReadDecimal(line, kTweakLabel, &value_); });
}
int32_t QM_Tweak_Float::Write(std::ostream& stream, void*) {
    return WriteDecimal(stream, kTweakLabel, value_, kTweakIndent);
}
void QM_Tweak_Float::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_Float>(&from)) {
        value_ = source->value_;
    }
}

int32_t QM_Tweak_Bool::Read(std::istream& stream, void*) {
    return ReadValueLine(
        stream, [this](const char* line) { return ReadTruth(line, kTweakLabel, &value_); });
}
int32_t QM_Tweak_Bool::Write(std::ostream& stream, void*) {
    return WriteTruth(stream, kTweakLabel, value_, kTweakIndent);
}
void QM_Tweak_Bool::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_Bool>(&from)) {
        value_ = source->value_;
    }
}

int32_t QM_Tweak_Color::Read(std::istream& stream, void*) {
    return ReadValueLine(
        stream, [this](const char* line) { return ReadColor(line, kTweakLabel, &value_); });
}
int32_t QM_Tweak_Color::Write(std::ostream& stream, void*) {
    return WriteColor(stream, kTweakLabel, value_, kTweakIndent);
}
void QM_Tweak_Color::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_Color>(&from)) {
        value_ = source->value_;
    }
}

int32_t QM_Tweak_Percent::Read(std::istream& stream, void*) {
    return ReadValueLine(
        stream, [this](const char* line) { return ReadFraction(line, kTweakLabel, &value_); });
}
// A value set from outside may lie beyond 0..1 and is kept as it is.
int32_t QM_Tweak_Percent::Write(std::ostream& stream, void*) {
    return WriteDecimal(stream, kTweakLabel, value_, kTweakIndent);
}
void QM_Tweak_Percent::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_Percent>(&from)) {
        value_ = source->value_;
    }
}

int32_t QM_Tweak_Bump::Read(std::istream& stream, void*) {
    return ReadValueLine(
        stream, [this](const char* line) { return ReadDecimal(line, kTweakLabel, &value_); });
}
int32_t QM_Tweak_Bump::Write(std::ostream& stream, void*) {
    return WriteDecimal(stream, kTweakLabel, value_, kTweakIndent);
}
void QM_Tweak_Bump::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_Bump>(&from)) {
        value_ = source->value_;
    }
}

bool QM_Tweak_String::SetText(const char* text) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    try {
        std::string copy(text);
        text_ = std::move(copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
int32_t QM_Tweak_String::Read(std::istream& stream, void*) {
    return ReadValueLine(stream, [this](const char* line) {
        std::string text;
        int32_t status = kStatusFatal;
        try {
            status = ReadText(line, kTweakLabel, &text);
        } catch (const std::bad_alloc&) {
            return kStatusFatal;
        }
        if (status == 0) {
            SetText(text.c_str());  // an empty text leaves the value
        }
        return status;
    });
}
int32_t QM_Tweak_String::Write(std::ostream& stream, void*) {
    return WriteText(stream, kTweakLabel, text_ ? std::string_view(*text_) : std::string_view(),
                     kTweakIndent);
}
void QM_Tweak_String::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_String>(&from)) {
        text_ = source->text_;  // deep; may throw, CopyTweak catches it
    }
}

// A word that is not a sampling or mapping word leaves the value.
int32_t QM_Tweak_Sampling::Read(std::istream& stream, void*) {
    return ReadValueLine(
        stream, [this](const char* line) { return ReadSampling(line, kTweakLabel, &value_); });
}
int32_t QM_Tweak_Sampling::Write(std::ostream& stream, void*) {
    return WriteSampling(stream, kTweakLabel, value_, kTweakIndent);
}
void QM_Tweak_Sampling::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_Sampling>(&from)) {
        value_ = source->value_;
    }
}

int32_t QM_Tweak_Mapping::Read(std::istream& stream, void*) {
    return ReadValueLine(
        stream, [this](const char* line) { return ReadMapping(line, kTweakLabel, &value_); });
}
int32_t QM_Tweak_Mapping::Write(std::ostream& stream, void*) {
    return WriteMapping(stream, kTweakLabel, value_, kTweakIndent);
}
void QM_Tweak_Mapping::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_Mapping>(&from)) {
        value_ = source->value_;
    }
}
