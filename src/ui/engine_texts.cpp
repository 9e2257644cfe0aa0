// SPDX-License-Identifier: MIT
#include "ui/engine_texts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <array>
#include <vector>

#include "app/photo_list.h"

namespace ornalume {

namespace {

// Every lookup here uses this translation context. It must match the literal "EngineText" written
// into each QT_TRANSLATE_NOOP below; otherwise translate() finds no entry and returns the source
// text unchanged.
constexpr const char* kContext = "EngineText";

// Every fixed text of the engine a window shows.
constexpr const char* kFixedTexts[] = {
    // photo rows
    QT_TRANSLATE_NOOP("EngineText", "v"),
    QT_TRANSLATE_NOOP("EngineText", "载入图片失败"),
    QT_TRANSLATE_NOOP("EngineText", "保存文件失败"),
    QT_TRANSLATE_NOOP("EngineText", "处理图片失败"),
    QT_TRANSLATE_NOOP("EngineText", "原照片已保留, 输出另存为新文件名"),
    QT_TRANSLATE_NOOP("EngineText", "拍摄信息无法读取"),
    QT_TRANSLATE_NOOP("EngineText", "载入文件失败"),
    // failure reasons
    QT_TRANSLATE_NOOP("EngineText", "文件不存在"),
    QT_TRANSLATE_NOOP("EngineText", "没有访问权限"),
    QT_TRANSLATE_NOOP("EngineText", "图片已损坏或格式不受支持"),
    QT_TRANSLATE_NOOP("EngineText", "图片像素过多, 无法处理"),
    QT_TRANSLATE_NOOP("EngineText", "边框图片无法载入"),
    QT_TRANSLATE_NOOP("EngineText", "照片太小, 放不下Logo"),
    QT_TRANSLATE_NOOP("EngineText", "磁盘空间不足"),
    QT_TRANSLATE_NOOP("EngineText", "文件名太长"),
    QT_TRANSLATE_NOOP("EngineText", "保存文件夹不存在"),
    QT_TRANSLATE_NOOP("EngineText", "文件名无效"),
    QT_TRANSLATE_NOOP("EngineText", "无法写入文件"),
    // run messages
    QT_TRANSLATE_NOOP("EngineText", "无可用的边框效果！"),
    QT_TRANSLATE_NOOP("EngineText", "请先在文件列表中添加你准备处理的文件!"),
    QT_TRANSLATE_NOOP("EngineText", "有文件操作未获成功, 请检查失败原因!"),
    // export options
    QT_TRANSLATE_NOOP("EngineText", "请输入新文件保存的路径!"),
    QT_TRANSLATE_NOOP("EngineText", "创建新文件保存路径失败, 请检查路径名是否正确!"),
    QT_TRANSLATE_NOOP("EngineText", "无损压缩"),
    QT_TRANSLATE_NOOP("EngineText", "压缩级别:"),
    QT_TRANSLATE_NOOP("EngineText", "编码速度:"),
    QT_TRANSLATE_NOOP("EngineText", "不超过"),
    QT_TRANSLATE_NOOP("EngineText", "无损格式不受大小限制"),
    QT_TRANSLATE_NOOP("EngineText", "PNG文件压缩级别"),
    // logos
    QT_TRANSLATE_NOOP("EngineText", "无"),
    QT_TRANSLATE_NOOP("EngineText", "左上"),
    QT_TRANSLATE_NOOP("EngineText", "上居中"),
    QT_TRANSLATE_NOOP("EngineText", "右上"),
    QT_TRANSLATE_NOOP("EngineText", "左居中"),
    QT_TRANSLATE_NOOP("EngineText", "右居中"),
    QT_TRANSLATE_NOOP("EngineText", "左下"),
    QT_TRANSLATE_NOOP("EngineText", "下居中"),
    QT_TRANSLATE_NOOP("EngineText", "右下"),
    // pictures of a photo file that were not written
    QT_TRANSLATE_NOOP("EngineText", "HDR 增益图"),
    QT_TRANSLATE_NOOP("EngineText", "景深图"),
    QT_TRANSLATE_NOOP("EngineText", "附加图片"),
    // job and preset files
    QT_TRANSLATE_NOOP("EngineText", "任务中的照片都不存在, 文件列表没有改变"),
    QT_TRANSLATE_NOOP("EngineText", "不是 UTF-8 文本"),
    QT_TRANSLATE_NOOP("EngineText", "节的名称没有以 \"]\" 结束"),
    QT_TRANSLATE_NOOP("EngineText", "\"键=值\" 出现在第一个 [photo] 之前"),
    QT_TRANSLATE_NOOP("EngineText", "这张照片没有 \"path=\""),
    QT_TRANSLATE_NOOP("EngineText", "照片的路径是空的"),
    QT_TRANSLATE_NOOP("EngineText", "照片的路径里有空字符"),
    QT_TRANSLATE_NOOP("EngineText", "\"Version\" 出现了两次"),
    QT_TRANSLATE_NOOP("EngineText", "预设名称不能为空"),
    QT_TRANSLATE_NOOP("EngineText", "预设名称太长"),
    QT_TRANSLATE_NOOP("EngineText", "预设名称不是有效的文字"),
    QT_TRANSLATE_NOOP("EngineText", "预设名称不能含有 \"..\""),
    QT_TRANSLATE_NOOP("EngineText", "预设名称不能以 \".\" 开头"),
    QT_TRANSLATE_NOOP("EngineText", "预设名称不能以 \".\" 或空格结尾"),
    QT_TRANSLATE_NOOP("EngineText", "预设名称不能含有控制字符"),
    QT_TRANSLATE_NOOP("EngineText", "预设名称不能含有路径分隔符"),
    QT_TRANSLATE_NOOP("EngineText", "预设名称不能含有 < > : \" | ? *"),
};

// Texts the engine makes from numbers or type names. %n is the count a translation may inflect
// for, %1... the other parts; a "word" pattern takes any text (shown translated where it is one of
// the engine's), the others only numbers.
struct Pattern {
  // The text as the engine writes it, with %n for a count and %1 to %9 for the other parts.
  const char* source;
  // When true, each placeholder matches any non-empty text; when false, it matches only a run of
  // decimal digits.
  bool words;
};

// ShownText tries these in this order, and the first pattern that matches the whole text wins. A
// looser word pattern placed earlier would take texts meant for a more specific one. Entries
// written with QT_TRANSLATE_N_NOOP carry %n and are translated with a count, so a translation can
// have plural forms.
constexpr Pattern kPatterns[] = {
    {QT_TRANSLATE_N_NOOP("EngineText", "已跳过%n个已在列表中的照片"), false},
    {QT_TRANSLATE_N_NOOP("EngineText", "处理已取消, 已保存%n个文件。"), false},
    {QT_TRANSLATE_N_NOOP("EngineText", "处理完成, 已保存%n个文件。"), false},
    {QT_TRANSLATE_N_NOOP("EngineText", "已保存%n个文件。"), false},
    {QT_TRANSLATE_N_NOOP("EngineText", "已保存%n个文件, 失败%1个。"), false},
    {QT_TRANSLATE_N_NOOP("EngineText", "已保存%n个文件, 未处理%1个。"), false},
    {QT_TRANSLATE_N_NOOP("EngineText", "已保存%n个文件, 失败%1个, 未处理%2个。"), false},
    {QT_TRANSLATE_NOOP("EngineText", "预计还需%1小时%2分"), false},
    {QT_TRANSLATE_NOOP("EngineText", "预计还需%1分%2秒"), false},
    {QT_TRANSLATE_NOOP("EngineText", "预计还需%1秒"), false},
    {QT_TRANSLATE_NOOP("EngineText", "已按最低质量保存, 仍超过 %1 KB"), false},
    {QT_TRANSLATE_NOOP("EngineText", "%1文件保存质量"), true},
    {QT_TRANSLATE_NOOP("EngineText", "操作前移除目的路径下的所有%1文件"), true},
    // job and preset files
    {QT_TRANSLATE_NOOP("EngineText", "第 %1 行: %2"), true},
    {QT_TRANSLATE_NOOP("EngineText", "不是 \"键=值\" 的形式: %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "键 %1 在同一张照片里出现了两次"), true},
    {QT_TRANSLATE_NOOP("EngineText", "不是任务文件: 缺少首行 \"%1\""), true},
    {QT_TRANSLATE_NOOP("EngineText", "不是任务文件: 首行应为 \"%1\""), true},
    {QT_TRANSLATE_NOOP("EngineText", "格式版本 %1 不是正整数"), true},
    {QT_TRANSLATE_NOOP("EngineText", "任务文件的格式版本 %1 比本程序认识的 (%2) 新"), true},
    {QT_TRANSLATE_NOOP("EngineText", "键 %1 的值里有无效的 \"\\\" 转义"), true},
    {QT_TRANSLATE_NOOP("EngineText", "rotation 应为 0 到 3 的整数, 而不是 %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "frame 应为 random、none 或边框定义的文件名 (*.ini), 而不是 %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "frame 只写边框定义的文件名, 不带文件夹: %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "logo 应为 none、unset 或 Logo 的文件名 (*.png), 而不是 %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "logo-position 应为 0 到 7 的整数或 unset, 而不是 %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "logo-on 应为 photo 或 border, 而不是 %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "无法读取任务文件 %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1: 边框库中没有边框 %2"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1: Logo 库中没有 %2"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1 的值里有无效的 \"\\\" 转义"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1 应为 0 或 1, 而不是 %2"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1 应为 %2 到 %3 的整数, 而不是 %4"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1 应为 none、unset 或 Logo 的文件名 (*.png), 而不是 %2"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1 里有空字符"), true},
    {QT_TRANSLATE_NOOP("EngineText", "节 %1 出现了两次"), true},
    {QT_TRANSLATE_NOOP("EngineText", "\"Version\" 应为正整数, 而不是 %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "预设的格式版本 %1 比本程序认识的 (%2) 新"), true},
    {QT_TRANSLATE_NOOP("EngineText", "键 %1 出现了两次"), true},
    {QT_TRANSLATE_NOOP("EngineText", "不是预设文件: 没有 [%1] 节"), true},
    {QT_TRANSLATE_NOOP("EngineText", "Logo 库中没有 %1, 缺省Logo未改变"), true},
    {QT_TRANSLATE_NOOP("EngineText", "输出文件夹 %1 在本机不存在, 输出文件夹未改变"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1 是系统保留的名称"), true},
    {QT_TRANSLATE_NOOP("EngineText", "无法读取预设文件 %1"), true},
    {QT_TRANSLATE_NOOP("EngineText", "无法创建文件夹 %1: %2"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1 不是普通文件, 预设没有保存"), true},
    {QT_TRANSLATE_NOOP("EngineText", "无法保存预设 %1: %2"), true},
    {QT_TRANSLATE_NOOP("EngineText", "预设 %1 不存在"), true},
    {QT_TRANSLATE_NOOP("EngineText", "%1 是文件夹, 没有删除"), true},
    {QT_TRANSLATE_NOOP("EngineText", "无法删除 %1: %2"), true},
    {QT_TRANSLATE_NOOP("EngineText", "只输出了主图, 未输出文件中的%1"), true},
    // a list of texts; last, so that a text holding a list is matched as a whole first
    {QT_TRANSLATE_NOOP("EngineText", "%1、%2"), true},
};

// A pattern as a regular expression, and which placeholder each capture fills.
struct CompiledPattern {
  // The same pointer as in kPatterns, so the translation lookup uses the exact source text the
  // table declares.
  const char* source;
  bool words;
  // Anchored with ^ and $, so only a match of the whole text counts, never a substring.
  QRegularExpression expression;
  // places[i] belongs to capture i + 1, in the order the placeholders appear in the source, which
  // need not be numeric order.
  std::vector<int> places;  // 0 for %n, k for %k
};

// Builds one anchored expression per pattern. The literal text between placeholders is escaped,
// and each placeholder becomes one capture: (\d+) for number patterns, (.+) for word patterns. For
// example, a number pattern with %n and then %1 gets two (\d+) captures and places {0, 1}. A word
// pattern with %1 and then %2 gets two (.+) captures and places {1, 2}.
std::vector<CompiledPattern> Compile() {
  // Only %n and %1 to %9 are placeholders. A "%10" would be read as %1 followed by a literal 0.
  static const QRegularExpression placeholder(QStringLiteral("%(n|[1-9])"));
  std::vector<CompiledPattern> compiled;
  for (const Pattern& pattern : kPatterns) {
    const QString source = QString::fromUtf8(pattern.source);
    QString expression = QStringLiteral("^");
    std::vector<int> places;
    // Index just past the last placeholder consumed. The source text from here up to the next
    // placeholder is literal.
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
      const QRegularExpressionMatch found = it.next();
      expression += QRegularExpression::escape(source.mid(at, found.capturedStart() - at));
      expression += pattern.words ? QStringLiteral("(.+)") : QStringLiteral("(\\d+)");
      const QString which = found.captured(1);
      // %n records 0, and %k records k. ShownText routes 0 to the count and k to argument slot k -
      // 1.
      places.push_back(which == QLatin1String("n") ? 0 : which.toInt());
      at = found.capturedEnd();
    }
    // Whatever follows the last placeholder is literal too, and the closing $ forbids trailing
    // extra text.
    expression += QRegularExpression::escape(source.mid(at)) + QStringLiteral("$");
    compiled.push_back({pattern.source, pattern.words, QRegularExpression(expression), std::move(places)});
  }
  return compiled;
}

// Compiled once on first use and kept for the program's life. Initialisation of a function-local
// static happens only once, even when the first calls come from several threads.
const std::vector<CompiledPattern>& CompiledPatterns() {
  static const std::vector<CompiledPattern> compiled = Compile();
  return compiled;
}

// n = -1 means no count, so no plural form is chosen. With n >= 0, translate() picks the form for
// n and replaces every %n in the result with n, which is why ShownText never passes the count to
// arg().
QString Translated(const char* source, int n = -1) {
  return QCoreApplication::translate(kContext, source, nullptr, n);
}

}  // namespace

// Exact fixed texts are checked first, then each pattern in table order. The first pattern that
// matches is translated and its parts are put back. Text matching nothing, such as a file or frame
// name, is returned as it came.
QString ShownText(std::string_view engineText) {
  const QString text = QString::fromUtf8(engineText.data(), static_cast<qsizetype>(engineText.size()));
  for (const char* fixed : kFixedTexts) {
    // Compares the characters of the view with the C string, not pointers, so any copy of a fixed
    // text matches.
    if (engineText == fixed) {
      return Translated(fixed);
    }
  }
  for (const CompiledPattern& pattern : CompiledPatterns()) {
    const QRegularExpressionMatch match = pattern.expression.match(text);
    if (!match.hasMatch()) {
      continue;
    }
    // Stays -1 for patterns without %n, so Translated chooses no plural form for them.
    int n = -1;
    // Slot k - 1 holds the part for %k. The table uses placeholders up to %4, which is why there
    // are four slots.
    std::array<QString, 4> args;
    for (size_t i = 0; i < pattern.places.size(); ++i) {
      const QString value = match.captured(static_cast<int>(i) + 1);
      if (pattern.places[i] == 0) {
        bool ok = false;
        // A digit run too long for int fails here. A count the engine itself wrote always fits, so
        // the text is left as it is.
        n = value.toInt(&ok);
        if (!ok) {
          return text;  // too large to be a count we made
        }
      } else {
        // A part that is itself a text of the engine (a message inside "line 3: ...") is shown
        // translated too; names and numbers come back as they are.
        args.at(static_cast<size_t>(pattern.places[i] - 1)) =
            pattern.words ? ShownText(value.toStdString()) : value;
      }
    }
    // The whole translated pattern, with %n already replaced when this pattern has a count.
    const QString shown = Translated(pattern.source, n);
    // One pass over all parts, so a part holding "%2" is not taken for a placeholder.
    switch (pattern.places.size() - (n >= 0 ? 1 : 0)) {
      case 0:
        return shown;
      case 1:
        return shown.arg(args[0]);
      case 2:
        return shown.arg(args[0], args[1]);
      case 3:
        return shown.arg(args[0], args[1], args[2]);
      // Four arguments, the most any pattern in the table uses.
      default:
        return shown.arg(args[0], args[1], args[2], args[3]);
    }
  }
  // No fixed text or pattern matched the whole text, so it is shown as written.
  return text;
}

// Only the exact no-frame marker is translated. Any other text is taken as a frame's name and
// passed through, even when it equals some other engine text.
QString ShownFrameText(std::string_view frameText) {
  constexpr const char* kNoFrame = QT_TRANSLATE_NOOP("EngineText", "(无)");
  return frameText == kNoFrame
             ? Translated(kNoFrame)
             : QString::fromUtf8(frameText.data(), static_cast<qsizetype>(frameText.size()));
}

// Splits on "; " and shows each part through ShownText, then joins the parts again with the same
// separator. For example, "A; B" gives the parts "A" and "B". A note without the separator is a
// single part, and a trailing "; " leaves a last empty part.
QString ShownNote(std::string_view note) {
  constexpr std::string_view kSeparator = "; ";
  QStringList parts;
  while (true) {
    const size_t cut = note.find(kSeparator);
    parts << ShownText(note.substr(0, cut));
    if (cut == std::string_view::npos) {
      break;
    }
    // Skips the separator itself, so the next search starts at the following part.
    note.remove_prefix(cut + kSeparator.size());
  }
  return parts.join(QLatin1String("; "));
}

// Adds the brackets only when the row has notes. An empty note never produces a trailing " ()".
QString ShownResultColumn(const PhotoRow& row) {
  const QString result = ShownText(row.ResultText);
  return row.Note.empty() ? result
                          : result + QStringLiteral(" (") + ShownNote(row.Note) + QStringLiteral(")");
}

}  // namespace ornalume
