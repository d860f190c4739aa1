#include "LetterComposition.h"

#include "common/Locale.h"
#include "store/SettingsFiles.h"
#include "store/StoreError.h"
#include "store/Table.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace kerbo {
namespace {

const QString kCasesFile = QStringLiteral("params/Cases.txt");
const QString kTimbreFile = QStringLiteral("params/Timbre.txt");
const QString kTimbreDefaut = QStringLiteral("0,48");
const QString kOui = QStringLiteral("oui");
const QString kNon = QStringLiteral("non");

// A field that cannot be read leaves its line empty; the other lines are still built.
QString field(const Table &table, const QString &name)
{
    try {
        return table.text(name);
    } catch (const StoreError &) {
        return QString();
    }
}

// A box filled line by line ends each line with a line break, as a memo does, so that trailing
// empty lines (an enclosure block's last pieces) survive the way back through blockLines.
QString boxText(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines) text += l + QLatin1Char('\n');
    return text;
}

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

QChar asciiUpper(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c; }
QChar asciiLower(QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c; }

QStringList senderLines(const Table &account)
{
    const QString nom = field(account, QStringLiteral("Nom"));
    const QString first = nom.isEmpty() ? QString() : field(account, QStringLiteral("Mr")) + QLatin1Char(' ') + nom;
    return {first, field(account, QStringLiteral("Adresse1")), field(account, QStringLiteral("Adresse2")),
            field(account, QStringLiteral("Ville"))};
}

QString ribBlock(const Table &account, const QString &header, int gapAfterEtablissement)
{
    const QString values = spaces(4) + field(account, QStringLiteral("Etablissement")) + spaces(gapAfterEtablissement)
                           + field(account, QStringLiteral("Guichet")) + spaces(14)
                           + field(account, QStringLiteral("NumeroCompte")) + spaces(13)
                           + field(account, QStringLiteral("Cle"));
    return boxText({field(account, QStringLiteral("Banque")), field(account, QStringLiteral("Banque2")), spaces(3),
                    header, values});
}

// A box meant to hold one line still gives the letter one line when empty.
QStringList lineBox(const QString &boxText)
{
    QStringList lines = blockLines(boxText);
    if (lines.isEmpty()) lines << QString();
    return lines;
}

} // namespace

QStringList blockLines(const QString &boxText)
{
    if (boxText.isEmpty()) return {};
    QString text = boxText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .replace(QChar::LineSeparator, QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// --- Account blocks -------------------------------------------------------------------------

QString VilleDate(const QString &ville, const QDate &today)
{
    // Ville holds the postcode, a blank and the town: the town starts at the seventh character.
    QString town = ville.mid(6, 30);
    for (QChar &c : town) c = asciiUpper(c);
    QString line;
    if (!town.isEmpty()) {
        line += town.at(0);
        QString rest = town.mid(1, 30);
        for (QChar &c : rest) c = asciiLower(c);
        line += rest;
    }
    return line + QStringLiteral(" le ") + formatDate(today);
}

QString MajVilleDate(const Table &account, const QDate &today)
{
    return VilleDate(field(account, QStringLiteral("Ville")), today);
}

QString majMemoAdresse(const Table &account) { return boxText(senderLines(account)); }

QString majMemoExpediteur(const Table &account)
{
    QStringList lines = senderLines(account);
    lines[0].prepend(QStringLiteral("Exp: "));
    return boxText(lines);
}

QString majMemoRib(const Table &comptes)
{
    return ribBlock(comptes,
                    QStringLiteral("Etablissement") + spaces(14) + QStringLiteral("Guichet") + spaces(13)
                        + QStringLiteral("Numero compte") + spaces(11) + QStringLiteral("Cle"),
                    21);
}

QString majMemoRib2(const Table &comptesOcas)
{
    return ribBlock(comptesOcas,
                    QStringLiteral("Etablissement") + spaces(9) + QStringLiteral("Guichet") + spaces(10)
                        + QStringLiteral("Numero compte") + spaces(9) + QStringLiteral("Cle"),
                    20);
}

// --- Offer blocks -----------------------------------------------------------------------------

QString majMemoCodeBarre(const Table &produits)
{
    return QStringLiteral("Code barre : ") + field(produits, QStringLiteral("GencodDefaut"));
}

QString majMemoPieces(const Table &produits)
{
    QStringList lines;
    if (!field(produits, QStringLiteral("Piece1")).isEmpty()) lines << QStringLiteral("Pièces jointes:");
    for (int i = 1; i <= 5; ++i) lines << field(produits, QStringLiteral("Piece%1").arg(i));
    return boxText(lines);
}

QString majMemoAdresseOffre(const Table &produits)
{
    QString a[7];
    for (int i = 1; i <= 6; ++i) a[i] = field(produits, QStringLiteral("Adresse%1").arg(i));
    // A handler's agent named on the third line is not part of the postal address.
    if (a[3].contains(QStringLiteral("Gestionnaire"))) a[3].clear();
    // The address ends at its first gap, and never runs past five lines.
    int n = 1;
    while (n < 5 && !a[n + 1].isEmpty()) ++n;
    QStringList lines{QStringLiteral(" ")};
    for (int i = 1; i <= n; ++i) lines << a[i];
    return boxText(lines);
}

QString montantAffiche(double euros) { return frenchLocale().toCurrencyString(euros); }

QString montantAffiche(const Table &produits)
{
    try {
        if (produits.isNull(QStringLiteral("PrixEuro"))) return QString();
        return montantAffiche(produits.money(QStringLiteral("PrixEuro")));
    } catch (const StoreError &) {
        return QString();
    }
}

std::optional<double> lireMontant(const QString &shown)
{
    QString t = shown;
    t.remove(QChar(0x20AC));
    // Blanks of every width: the currency format's no-break space, the group separator's narrow
    // one, and whatever the user typed.
    t.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]")));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString majMemoPrix(const QString &montantAffiche)
{
    return QStringLiteral("Montant du remboursement : ") + montantAffiche;
}

std::optional<QString> EnregistreMontant(Table &produits, const QString &typed)
{
    const std::optional<double> amount = lireMontant(typed);
    if (!amount || !produits.isOpen() || produits.recNo() < 0) return std::nullopt;
    produits.edit();
    produits.setValue(QStringLiteral("PrixEuro"), *amount);
    produits.post();
    return majMemoPrix(montantAffiche(produits));
}

QString messageMontantInvalide(const QString &typed)
{
    return QStringLiteral("« %1 » n'est pas un montant : tapez par exemple 2,50.").arg(typed.trimmed());
}

AccountBlocks blocsCompte(const Table &account, bool occasionnel, const QDate &today)
{
    return {majMemoAdresse(account), majMemoExpediteur(account),
            occasionnel ? majMemoRib2(account) : majMemoRib(account), MajVilleDate(account, today)};
}

OfferBlocks blocsOffre(const Table &produits)
{
    const QString montant = montantAffiche(produits);
    return {field(produits, QStringLiteral("NomProduit")), montant, majMemoPrix(montant), majMemoCodeBarre(produits),
            majMemoPieces(produits), majMemoAdresseOffre(produits)};
}

QString phraseCourante(const Table &phraseTable) { return field(phraseTable, phraseTable.name()); }

// --- Stamp ------------------------------------------------------------------------------------

QString texteDecimal(float value)
{
    // Widened to double, a single-precision sum shows its binary residue ("2,51999998092651"),
    // which the rounding to cents then takes away.
    QString s = QString::number(double(value), 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        s = QString::number(double(value), 'f', 15);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString EnleveDecimale(const QString &text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) return text + QStringLiteral(",00");
    QString whole = text.left(comma);
    const bool negative = whole.startsWith(QLatin1Char('-'));
    if (negative) whole.remove(0, 1);
    bool ok = true;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    if (!ok || units < 0) return text;
    const QString decimals = text.mid(comma + 1);
    auto digit = [&](int i) { return i < decimals.size() && decimals.at(i).isDigit() ? decimals.at(i).digitValue() : 0; };
    // The third decimal rounds the magnitude, so that a negative amount rounds like its opposite.
    qint64 cents = units * 100 + digit(0) * 10 + digit(1) + (digit(2) >= 5 ? 1 : 0);
    QString s = QString::number(cents / 100);
    const int rest = int(cents % 100);
    if (rest % 10 == 0 && rest != 0)
        s += QLatin1Char(',') + QString::number(rest / 10);
    else if (rest != 0)
        s += QLatin1Char(',') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    return negative && cents != 0 ? QLatin1Char('-') + s : s;
}

QString AfficheTimbre(const SettingsFiles &settings)
{
    return SettingsFiles::line(settings.readWithDefault(kTimbreFile, {kTimbreDefaut}), 0);
}

void MajTimbre(const SettingsFiles &settings, const QString &text) { settings.write(kTimbreFile, {text}); }

QString montantTimbre(double prixEuro, float timbre, bool ajoute)
{
    const float prix = float(prixEuro);
    return EnleveDecimale(texteDecimal(ajoute ? prix + timbre : prix - timbre));
}

StampToggle AjouteTimbre(Table &produits, const SettingsFiles &settings, const QString &caption)
{
    StampToggle result;
    if (!produits.isOpen() || produits.recNo() < 0) return result; // no offer: nothing to add to
    const QString stampText = AfficheTimbre(settings);
    // Decimal comma only: a dot would be taken for a group separator by some readers.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)$"));
    QString number = stampText.trimmed();
    bool ok = decimal.match(number).hasMatch();
    const float stamp = ok ? number.replace(QLatin1Char(','), QLatin1Char('.')).toFloat(&ok) : 0.0f;
    if (!ok) {
        result.error = QStringLiteral("« %1 » n'est pas un nombre décimal correct.").arg(stampText);
        return result;
    }
    const bool adding = caption == kAjouteTimbre;
    result.montant = montantTimbre(produits.money(QStringLiteral("PrixEuro")), stamp, adding);
    result.caption = adding ? kTimbreAjoute : kAjouteTimbre;
    produits.edit();
    produits.setValue(QStringLiteral("PrixEuro"), lireMontant(result.montant).value_or(0.0));
    result.prix = majMemoPrix(result.montant + QStringLiteral(" €"));
    result.ok = true;
    return result;
}

// --- Free-text counters -------------------------------------------------------------------------

int CompteLignes(const QTextDocument &laidOut)
{
    int lines = 0;
    for (QTextBlock b = laidOut.begin(); b.isValid(); b = b.next()) {
        const bool lastEmpty = !b.next().isValid() && b.text().isEmpty();
        if (lastEmpty) break;
        const QTextLayout *layout = b.layout();
        lines += (layout && layout->lineCount() > 0) ? layout->lineCount() : 1;
    }
    return lines;
}

int CompteMots(const QString &text)
{
    // The run starts as if the text followed a blank; only the blank after a word counts it.
    int words = 0;
    int run = 1;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            if (run >= 2) ++words;
            run = 1;
        } else {
            ++run;
        }
    }
    return words;
}

// --- Tick boxes ---------------------------------------------------------------------------------

QColor couleurBloc(bool ticked) { return ticked ? QColor(0, 0, 0) : QColor(128, 128, 128); }

LetterOptions ChargeParametresCourrier(const SettingsFiles &settings)
{
    LetterOptions options;
    const std::optional<QStringList> lines = settings.read(kCasesFile);
    if (!lines) {
        // The defaults are written for the next showing; this one shows nothing ticked.
        SauveParametresCourrier(settings, options);
        return options;
    }
    auto ticked = [&](int n) { return SettingsFiles::line(*lines, n) == kOui; };
    options.expediteur = ticked(0);
    options.pieces = ticked(1);
    options.rib = ticked(2);
    options.codeBarre = ticked(3);
    options.prix = ticked(4);
    return options;
}

void SauveParametresCourrier(const SettingsFiles &settings, const LetterOptions &options)
{
    if (!settings.read(kCasesFile)) {
        settings.write(kCasesFile, {kOui, kOui, kNon, kNon, kNon});
        return;
    }
    auto word = [&](bool on) { return on ? kOui : kNon; };
    settings.write(kCasesFile, {word(options.expediteur), word(options.pieces), word(options.rib),
                                word(options.codeBarre), word(options.prix)});
}

// --- The letter -------------------------------------------------------------------------------------

void MajRichEdit(QTextDocument &document, const LetterBlocks &blocks, const LetterOptions &options)
{
    document.clear();
    QFont font(kLetterFont);
    font.setPointSizeF(kLetterFontPt);
    document.setDefaultFont(font);

    QTextBlockFormat paragraph;
    paragraph.setLeftMargin(kLetterIndentPt);
    paragraph.setRightMargin(kLetterIndentPt);
    paragraph.setTextIndent(0);
    QTextCharFormat chars;
    chars.setFontFamilies({kLetterFont});
    chars.setFontPointSize(kLetterFontPt);
    chars.setFontWeight(QFont::Normal);
    chars.setFontItalic(false);
    chars.setFontUnderline(false);

    QTextCursor cursor(&document);
    cursor.setBlockFormat(paragraph);
    cursor.setBlockCharFormat(chars);
    cursor.setCharFormat(chars);
    bool first = true;
    // Text only: whatever a line holds ("<b>", "&", braces) stays as typed.
    auto add = [&](const QString &line) {
        if (!first) cursor.insertBlock(paragraph, chars);
        first = false;
        cursor.insertText(line, chars);
    };
    auto addAll = [&](const QStringList &lines) {
        for (const QString &l : lines) add(l);
    };
    const QString blank = QStringLiteral(" ");

    add(spaces(9));
    addAll({blank, blank, blank});
    addAll(lineBox(blocks.villeDate));
    addAll({blank, blank});
    addAll(lineBox(blocks.phrase1));
    addAll(lineBox(blocks.nomProduit));
    addAll(lineBox(blocks.phrase2));
    add(blank);
    const QStringList sender = blockLines(blocks.adresse);
    for (int i = 0; i < 4; ++i) add(SettingsFiles::line(sender, i));
    if (options.rib) {
        add(blank);
        addAll(blockLines(blocks.rib));
    }
    if (options.codeBarre) {
        add(blank);
        addAll(lineBox(blocks.codeBarre));
    }
    if (options.prix) {
        add(blank);
        addAll(lineBox(blocks.prix));
    }
    if (options.pieces) {
        add(blank);
        addAll(blockLines(blocks.pieces));
    }
    add(blank);
    addAll(blockLines(blocks.texteLibre));
}

} // namespace kerbo
