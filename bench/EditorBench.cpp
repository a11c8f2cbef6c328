// The editor: paste and typing in fresh processes against a bare QScintilla, and the editor
// paths (insert, capture and save, the fragment check) in this process.

#include "BenchSupport.h"

// Pastes the clipboard as a user would (the program's 粘贴 button, Ctrl+V in the bare editor)
// and paints the result at once.
static void pasteAndShow(EditorUnderTest &under, bool isProgram)
{
    if (isProgram) {
        qobject_cast<QAbstractButton *>(under.program.window->control(QStringLiteral("粘贴按钮1")))
            ->click();
    } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(under.editor, &press);
    }
    under.editor->viewport()->repaint();
}

// ---------------------------------------------------------------------------------------
// Child: paste. Prints "<click to caret shown ms> <document length> <busy after ms>
// <longest stall ms> <peak RSS KiB>", the peak read before the program's exit (which may
// keep a draft of the text) so that it is the paste's.

int runPasteChild(bool isProgram, int megabytes, bool follow, int argc, char **argv)
{
    if (isProgram)
        prepareProcess(QStringLiteral(OHE_BENCH_PROGRAM_FOLDER));
    QApplication app(argc, argv);
    EditorUnderTest under(isProgram);
    QGuiApplication::clipboard()->setText(postText(qsizetype(megabytes) * 1048576, "\n"));
    settleFor(200);

    const qint64 clickedAt = nowNs();
    pasteAndShow(under, isProgram);
    const double ms = (nowNs() - clickedAt) / 1e6;
    const long length = under.editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto [busy, stall] = follow ? followUntilIdle(300000) : std::pair<double, double>(-1, -1);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %ld %.0f %.0f %ld\n", ms, length, busy, stall, usage.ru_maxrss);
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Child: keys after a large paste. Pastes, then from 2 s after the paste is shown presses a
// key every 250 ms for `seconds`, each at its planned time on the event loop. Prints, per
// key, the time from its plan to the editor repainted with it (a blocked loop delays the
// key), then the peak RSS KiB of the whole run (the paste and the program's work after it).

int runKeysAfterPasteChild(bool isProgram, int megabytes, int seconds, int argc, char **argv)
{
    if (isProgram)
        prepareProcess(QStringLiteral(OHE_BENCH_PROGRAM_FOLDER));
    QApplication app(argc, argv);
    EditorUnderTest under(isProgram);
    QGuiApplication::clipboard()->setText(postText(qsizetype(megabytes) * 1048576, "\n"));
    settleFor(200);
    pasteAndShow(under, isProgram);
    QGuiApplication::clipboard()->clear();
    under.editor->setFocus();
    QElapsedTimer shown;
    shown.start();

    std::string out;
    const int keys = seconds * 4;
    int pressed = 0;
    QEventLoop loop;
    for (int k = 0; k < keys; ++k) {
        const qint64 plannedMs = 2000 + 250 * k;
        QTimer::singleShot(
            std::chrono::milliseconds(plannedMs), Qt::PreciseTimer, &loop, [&, plannedMs] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QCoreApplication::sendEvent(under.editor, &press);
                under.editor->viewport()->repaint();
                out += format("%.1f ", double(shown.nsecsElapsed()) / 1e6 - double(plannedMs));
                if (++pressed == keys)
                    loop.quit();
            });
    }
    loop.exec();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s%ld\n", out.c_str(), usage.ru_maxrss);
    std::fflush(stdout);
    return 0;
}

void measureKeysAfterPaste(Report &report, int runs, int megabytes, int seconds)
{
    Sample all[2], worst[2], peak[2];
    for (int i = 0; i < runs; ++i) {
        for (int j = 0; j < 2; ++j) {
            const int which = (i + j) % 2;
            const auto child = spawnChild({"--keys-after-paste", which ? "program" : "bare",
                                           std::to_string(megabytes), std::to_string(seconds)});
            std::vector<double> v = child ? numbers(*child) : std::vector<double>{};
            if (v.size() < 2) {
                std::fprintf(stderr, "keys after a %d MB paste (%s) failed\n", megabytes,
                             which ? "program" : "bare");
                continue;
            }
            peak[which].add(v.back() / 1024);
            v.pop_back();
            for (double ms : v)
                all[which].add(ms);
            worst[which].add(*std::max_element(v.begin(), v.end()));
        }
    }
    const std::string size = std::to_string(megabytes) + " MB";
    if (peak[0].empty() || peak[1].empty()) {
        report.addRow("keys after a paste of " + size, "failed", "", false);
        return;
    }
    report.addRow("keys after a paste of " + size + ", from 2 s after it is shown for " +
                      std::to_string(seconds) + " s, planned time to repainted",
                  "");
    report.addRow("  every key: bare", all[0].spread("%.0f", "ms"));
    report.addRow("  every key: program", all[1].spread("%.0f", "ms"));
    report.addRow("  slowest key of a run: bare", worst[0].spread("%.0f", "ms"));
    report.addRow("  slowest key of a run: program", worst[1].spread("%.0f", "ms"), "<= 200 ms",
                  worst[1].max() <= 200);
    report.addRow("  peak RSS, paste and keys: bare", peak[0].spread("%.0f", "MiB"));
    report.addRow("  peak RSS, paste and keys: program", peak[1].spread("%.0f", "MiB"));
    report.addRatioRow("  peak RSS program / bare", peak[1].median() / peak[0].median(), 1.3);
}

// ---------------------------------------------------------------------------------------
// Child: typing at the end of a 1 MB single line. Prints one time in ms per key, key press
// to the editor repainted.

int runTypingChild(bool isProgram, int keys, int argc, char **argv)
{
    if (isProgram)
        prepareProcess(QStringLiteral(OHE_BENCH_PROGRAM_FOLDER));
    QApplication app(argc, argv);
    EditorUnderTest under(isProgram);
    const QByteArray line = postText(1048576, QStringLiteral(" ")).toUtf8();
    under.editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                                static_cast<unsigned long>(line.size()), line.constData());
    under.editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    under.editor->setFocus();
    followUntilIdle(60000);

    std::string out;
    for (int i = 0; i < keys; ++i) {
        const qint64 t0 = nowNs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(under.editor, &press);
        under.editor->viewport()->repaint();
        out += format("%.2f ", (nowNs() - t0) / 1e6);
        settleFor(50);
    }
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
    return 0;
}

void measurePaste(Report &report, int runs, int megabytes, bool follow)
{
    struct Kind
    {
        const char *name;
        Sample ms, peak, busy, stall;
    } kinds[2] = {{"bare QScintilla", {}, {}, {}, {}}, {"program", {}, {}, {}, {}}};
    long lengths[2] = {-1, -1};
    for (int i = 0; i < runs; ++i) {
        for (int j = 0; j < 2; ++j) {
            const int which = (i + j) % 2;
            Kind &k = kinds[which];
            const auto child = spawnChild({"--paste", which ? "program" : "bare",
                                           std::to_string(megabytes), follow ? "follow" : "once"});
            const std::vector<double> v = child ? numbers(*child) : std::vector<double>{};
            if (v.size() < 5) {
                std::fprintf(stderr, "a %d MB paste (%s) failed\n", megabytes, k.name);
                continue;
            }
            k.ms.add(v[0]);
            lengths[which] = long(v[1]);
            k.peak.add(v[4] / 1024);
            if (follow) {
                k.busy.add(v[2] / 1000);
                k.stall.add(v[3]);
            }
        }
    }
    const Kind &bare = kinds[0], &program = kinds[1];
    const std::string size = std::to_string(megabytes) + " MB";
    if (bare.ms.empty() || program.ms.empty()) {
        report.addRow("paste of " + size, "failed", "", false);
        return;
    }
    // Both must hold the same text: the program's own paste may not lose or add anything.
    report.addRow("paste of " + size + ", click to caret shown" +
                      (lengths[0] == lengths[1] ? "" : " (DOCUMENTS DIFFER)"),
                  "");
    report.addRow("  bare QScintilla", bare.ms.spread("%.0f", "ms"));
    report.addRow("  program", program.ms.spread("%.0f", "ms"));
    report.addRatioRow("  program / bare", program.ms.median() / bare.ms.median(), 3.0);
    if (follow) {
        report.addRow("  then busy wrapping lines in the background: bare",
                      bare.busy.spread("%.1f", "s"));
        report.addRow("  then busy wrapping lines in the background: program",
                      program.busy.spread("%.1f", "s"));
        report.addRow("  longest UI stall meanwhile: bare", bare.stall.spread("%.0f", "ms"));
        report.addRow("  longest UI stall meanwhile: program", program.stall.spread("%.0f", "ms"));
    }
    report.addRow("  peak RSS: bare", bare.peak.spread("%.0f", "MiB"));
    report.addRow("  peak RSS: program", program.peak.spread("%.0f", "MiB"));
    if (megabytes >= 100) {
        report.addRatioRow("  peak RSS program / bare", program.peak.median() / bare.peak.median(),
                           1.5);
        // What the program does after such a paste (wrapping lines, checking the fragment,
        // keeping a draft) until it is idle: once, in the program only, since the bare editor
        // takes far longer to wrap 100 MB in the background.
        const auto child = spawnChild({"--paste", "program", std::to_string(megabytes), "follow"});
        const std::vector<double> v = child ? numbers(*child) : std::vector<double>{};
        if (v.size() >= 5) {
            report.addRow("  then the program's own work until idle, once: busy",
                          format("%.0f s", v[2] / 1000));
            report.addRow("    longest UI stall meanwhile", format("%.0f ms", v[3]));
            report.addRow("    peak RSS, the paste and that work", format("%.0f MiB", v[4] / 1024));
        }
    }
}

void measureTyping(Report &report, int runs)
{
    Sample kinds[2];
    const int keysPerProcess = 7;
    const int processes = std::max(1, (runs + keysPerProcess - 1) / keysPerProcess);
    for (int i = 0; i < processes; ++i) {
        for (int j = 0; j < 2; ++j) {
            const int which = (i + j) % 2;
            const auto child =
                spawnChild({"--type", which ? "program" : "bare", std::to_string(keysPerProcess)});
            const std::vector<double> v = child ? numbers(*child) : std::vector<double>{};
            if (v.empty())
                std::fprintf(stderr, "a typing run failed\n");
            for (double ms : v)
                kinds[which].add(ms);
        }
    }
    if (kinds[0].empty() || kinds[1].empty()) {
        report.addRow("typing", "failed", "", false);
        return;
    }
    report.addRow("typing at the end of a 1 MB single line, per key to repainted", "");
    report.addRow("  bare QScintilla", kinds[0].spread("%.0f", "ms"));
    report.addRow("  program", kinds[1].spread("%.0f", "ms"));
    report.addRatioRow("  program / bare", kinds[1].median() / kinds[0].median(), 1.5);
}

// The bare editor must answer as the program's does, or the comparisons compare other things.
void checkBareEditorSettings(Report &report, platform::ScintillaEditor &program)
{
    BareWindow bare;
    using S = QsciScintillaBase;
    // Asked as the widget underneath, message by message, as the bare editor is.
    QsciScintillaBase &programWidget = program;
    const struct
    {
        unsigned message;
        unsigned long wParam;
    } queries[] = {
        {S::SCI_GETMARGINTYPEN, 0},
        {S::SCI_GETMARGINWIDTHN, 0},
        {S::SCI_GETMARGINWIDTHN, 1},
        {S::SCI_GETREADONLY, 0},
        {S::SCI_GETHSCROLLBAR, 0},
        {S::SCI_GETVSCROLLBAR, 0},
        {S::SCI_GETVIEWWS, 0},
        {S::SCI_GETCURSOR, 0},
        {S::SCI_GETEOLMODE, 0},
        {S::SCI_GETVIEWEOL, 0},
        {S::SCI_GETCARETFORE, 0},
        {S::SCI_GETCARETLINEVISIBLE, 0},
        {S::SCI_GETCARETLINEBACK, 0},
        {S::SCI_GETINDENTATIONGUIDES, 0},
        {S::SCI_GETWRAPMODE, 0},
        {S::SCI_GETCARETPERIOD, 0},
        {S::SCI_GETCARETWIDTH, 0},
        {S::SCI_GETCODEPAGE, 0},
        {S::SCI_STYLEGETSIZE, 1},
        {S::SCI_STYLEGETFORE, 6},
        {S::SCI_GETPASTECONVERTENDINGS, 0},
        {S::SCI_GETLAYOUTCACHE, 0},
    };
    std::string differing;
    for (const auto &q : queries)
        if (bare.editor->SendScintilla(q.message, q.wParam) !=
            programWidget.SendScintilla(q.message, q.wParam))
            differing += " " + std::to_string(q.message);
    for (unsigned long style : {0, 1, 6}) {
        char fontBare[64] = {}, fontProgram[64] = {};
        bare.editor->SendScintilla(S::SCI_STYLEGETFONT, style, fontBare);
        programWidget.SendScintilla(S::SCI_STYLEGETFONT, style, fontProgram);
        if (std::strcmp(fontBare, fontProgram) != 0)
            differing += " font of style " + std::to_string(style);
    }
    report.addRow("bare QScintilla has the program's editor settings",
                  differing.empty() ? "yes" : "NO, messages" + differing, "same",
                  differing.empty());
}

// About 5 MB of 8-bit text: HTML lines mixing Chinese and ASCII, CR LF line ends.
QByteArray fiveMegabyteDocument()
{
    const QByteArray line =
        platform::toEightBit(QStringLiteral("<P>音画论坛 Harrowby 第%1行：<IMG src=\"图片地址\" "
                                            "border=0> 春江潮水连海平，海上明月共潮生。</P>\r\n"))
            .value();
    QByteArray text;
    const qsizetype size = 5 * 1024 * 1024;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i)
        text += QByteArray(line).replace("%1", QByteArray::number(i));
    return text;
}

void measureInsert(Report &report, MainWindow &window, const QByteArray &document, int runs)
{
    platform::ScintillaEditor &editor = window.editor();
    ClearAll(editor);
    InsertAtCaret(editor, document);
    QCoreApplication::processEvents();
    const long lines =
        static_cast<QsciScintillaBase &>(editor).SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    std::mt19937 random(7);
    Sample call, withFrame;
    for (int i = 0; i < runs; ++i) {
        // A line start is always a character boundary.
        const long line = long(random() % unsigned(lines));
        static_cast<QsciScintillaBase &>(editor).SendScintilla(
            QsciScintillaBase::SCI_SETEMPTYSELECTION,
            static_cast<unsigned long>(editor.positionFromLine(line)));
        QCoreApplication::processEvents();
        const qint64 t0 = nowNs();
        InsertAtCaret(editor, FixedSnippets::FullScreenDiv);
        const qint64 t1 = nowNs();
        editor.viewport()->repaint();
        const qint64 t2 = nowNs();
        call.add((t1 - t0) / 1e6);
        withFrame.add((t2 - t0) / 1e6);
    }
    // The target of this and of capture + save is "no worse than before", which one run of
    // this benchmark cannot see: an earlier build's benchmark, run beside it, can.
    report.addRow("InsertAtCaret of the DIV template into 5 MB", call.spread("%.2f", "ms"),
                  "no worse than before");
    report.addRow("  the same, with the editor repainted", withFrame.spread("%.2f", "ms"));
}

// Lets the code checker finish with a new text, so that its check, on another thread, does
// not share the machine with what is measured next.
void waitForCodeCheck(MainWindow &window)
{
    QElapsedTimer waited;
    waited.start();
    while (!window.codeChecker().isUpToDate() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void measureCaptureAndSave(Report &report, MainWindow &window, const QByteArray &document, int runs)
{
    platform::ScintillaEditor &editor = window.editor();
    ClearAll(editor);
    InsertAtCaret(editor, document);
    QCoreApplication::processEvents();
    waitForCodeCheck(window);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.htm"));
    Sample total, capture;
    bool bytesRight = true;
    for (int i = 0; i < runs; ++i) {
        const qint64 t0 = nowNs();
        const QByteArray text =
            CaptureEditorText(editor, window.capturedTextBox()).value_or("<conversion failed>");
        const qint64 t1 = nowNs();
        const platform::Result<void> written = platform::writeFileAtomically(
            path, BuildPage(window.capturedTextBox().text(), PageVariant::Save));
        const qint64 t2 = nowNs();
        total.add((t2 - t0) / 1e6);
        capture.add((t1 - t0) / 1e6);
        bytesRight = bytesRight && written.has_value() && text == document &&
                     QFileInfo(path).size() == 398 + document.size() + 22;
        QCoreApplication::processEvents();
    }
    report.addRow(std::string("capture + page + save of 5 MB") +
                      (bytesRight ? "" : " (BYTES WRONG)"),
                  total.spread("%.1f", "ms"), "no worse than before",
                  bytesRight ? std::optional<bool>() : std::optional<bool>(false));
    report.addRow("  of which CaptureEditorText", capture.spread("%.1f", "ms"));
}

// The fragment checker on a 1 MB post as the editor holds it (UTF-8): Chinese text, pictures,
// music and a few faults, with the preview's answers known. It runs off the UI thread, so
// typing never waits for it; the figure is how long a result takes.
void measureFragmentCheck(Report &report, int runs)
{
    const QByteArray lines[] = {
        "<P align=center><FONT size=4 color=#FF5080>春江花月夜</FONT></P>\r\n",
        "<P>春江潮水连海平，海上明月共潮生。滟滟随波千万里，何处春江无月明！</P>\r\n",
        "<IMG src=\"http://127.0.0.1/pic.jpg\" border=0><BR>\r\n",
        "<div style=\"text-align:center\"><b><i>江流宛转绕芳甸</b></i>，月照花林皆似霰。</div>\r\n",
        "<EMBED src=\"http://127.0.0.1/a.wma\" hidden=\"true\" autostart=true loop=-1>\r\n",
        "<a href=\"http://\"  target=\"_blank\"><font size=\"4\" "
        "color=\"#FF5080\">文本</font></a>\r\n",
    };
    QByteArray post;
    for (int i = 0; post.size() < 1024 * 1024; ++i)
        post += lines[i % 6];
    PlayableFormats formats;
    for (const QByteArray &type : PlayableFormats::askedTypes())
        formats.setAnswer(type, type == "audio/mpeg" || type == "video/mp4");
    Sample ms, cpuMs;
    size_t found = 0;
    for (int i = 0; i < runs; ++i) {
        timespec c0{}, c1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        const qint64 t0 = nowNs();
        found = checkFragment(post, formats).size();
        ms.add((nowNs() - t0) / 1e6);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        cpuMs.add((c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6);
    }
    report.addRow("fragment check of a 1 MB post (" + std::to_string(found) + " findings)",
                  ms.spread("%.0f", "ms"), "<= 200 ms", ms.median() <= 200);
    // Less disturbed than wall time when the machine is busy.
    report.addRow("  its CPU time", cpuMs.spread("%.0f", "ms"));
}

// Children and this process get a home of their own (no draft or setting of anyone's), the
// program's fontconfig file, and the X server (not the offscreen platform).
