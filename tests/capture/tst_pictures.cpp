// Product pictures: downloads from the offer sites into the Web tab's preview, the pictures row
// of a sheet, and "Copie visuel" on the Web tab and on the "Produits" tab.
#include "common/Titles.h"
#include "store/Fields.h"
#include "../sheets/SheetsFixture.h"
#include "LoopbackHttpServer.h"
#include "TestMain.h"
#include "capture/Pictures.h"
#include "capture/ui/VisualPreview.h"
#include "sheets/SheetSelection.h"
#include "sheets/ui/ProductsTab.h"
#include "sheets/ui/SheetPanel.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTest>

using namespace kerbo;
using test::LoopbackHttpServer;
using test::SheetsFolder;

namespace {

// The expected warning text, including its double space.
const QString kClipboardMessage =
    QStringLiteral("Il n'y a pas d'image dans le presse-papier ou  l'image n'est pas conforme.");

QImage plain(Qt::GlobalColor colour, int w = 60, int h = 80)
{
    // RGB32 filled with one colour, so any pixel is representative of the whole.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

QByteArray jpeg(Qt::GlobalColor colour, int w = 60, int h = 80)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The picture is encoded into memory through a buffer over the byte array.
    buffer.open(QIODevice::WriteOnly);
    plain(colour, w, h).save(&buffer, "JPG");
    return bytes;
}

// A colour is recognised from the middle of a picture, whatever the JPEG did to it.
bool looksLike(const QImage &img, Qt::GlobalColor colour)
{
    if (img.isNull()) return false;
    // Only the centre pixel is compared, and each channel may differ by under 40. For example, red
    // decoded as (250, 3, 1) still matches (255, 0, 0).
    const QColor got = img.pixelColor(img.width() / 2, img.height() / 2);
    const QColor want(colour);
    return qAbs(got.red() - want.red()) < 40 && qAbs(got.green() - want.green()) < 40 &&
           qAbs(got.blue() - want.blue()) < 40;
}

// A folder with sheets, the sites pointed at a loopback server, and the pictures logic.
struct PictureBench {
    // Members are built in declaration order: selection and pictures use f.ws, so f must come
    // first.
    SheetsFolder f;
    LoopbackHttpServer server;
    SheetSelection selection{f.ws};
    Pictures pictures{f.ws, selection};
    PictureBench()
    {
        // Both sites point at the loopback server, so every picture request lands there.
        f.ws.sites.makerHost = server.base();
        f.ws.sites.principalHost = server.base();
        pictures.network().setProxy(QNetworkProxy::NoProxy);
        // A short timeout makes the silent-server case fail in 300 ms.
        pictures.setTimeoutMs(300);
    }
    Table &visuels()
    {
        // The visuels table is opened on first use.
        if (!f.ws.visuels().isOpen()) f.ws.visuels().open();
        return f.ws.visuels();
    }
    // The rows stored for a name, ignoring case.
    QList<QVariantList> rowsOf(const QString &name)
    {
        // Folding both sides makes the match ignore case: "Yaourt Nature" finds a row stored as
        // "YAOURT NATURE". The columns are name, number and picture, in that order.
        return visuels().query(
            QStringLiteral("SELECT NomProduit, NumProduit, VisuelProduit FROM visuels WHERE kfold(NomProduit) = kfold(?)"),
            {name});
    }
    QImage storedPicture(const QString &name)
    {
        const auto rows = rowsOf(name);
        QImage img;
        // A null image is returned when the name has no row.
        if (!rows.isEmpty()) img.loadFromData(rows.first().value(2).toByteArray());
        return img;
    }
    // A new sheet, current in Produits as after a capture.
    void capture(const QString &name)
    {
        f.addSheet(name);
        // A failed check here returns from capture only; the test records the failure.
        QVERIFY(f.p().locate(field::ProductName, name));
    }
};

// A clipboard that takes no picture, as when another program holds it.
class RefusingClipboard : public FakeClipboard {
public:
    // The image is ignored, so the clipboard never receives a picture.
    void setImage(const QImage &) override {}
};

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void addresses()
    {
        // The maker address appends "A.jpg" to the sheet number. Offer "12045" gives photo number
        // "045", which becomes Photo045.jpg.
        QCOMPARE(makerPictureAddress(QStringLiteral("http://h"), QStringLiteral("1234")),
                 QStringLiteral("http://h/odr/scans/1234A.jpg"));
        QCOMPARE(photoNumberOfOffer(QStringLiteral("12045")), QStringLiteral("045"));
        QCOMPARE(principalPictureAddress(QStringLiteral("http://h"), QStringLiteral("045")),
                 QStringLiteral("http://h/Photo/Photo045.jpg"));
    }

    void aDownloadedPictureBecomesTheSheetsRow_data()
    {
        QTest::addColumn<bool>("maker");
        QTest::addColumn<QString>("path");
        QTest::newRow("maker sheet 1234") << true << QStringLiteral("/odr/scans/1234A.jpg");
        QTest::newRow("principal offer 12045") << false << QStringLiteral("/Photo/Photo045.jpg");
    }
    void aDownloadedPictureBecomesTheSheetsRow()
    {
        QFETCH(bool, maker);
        QFETCH(QString, path);
        PictureBench b;
        b.server.serve(path, jpeg(Qt::red), "image/jpeg");
        b.capture(QStringLiteral("Café Noir"));
        const bool fetched = maker ? b.pictures.fetchMakerPicture(QStringLiteral("1234"))
                                   : b.pictures.fetchPrincipalPhoto(photoNumberOfOffer(QStringLiteral("12045")));
        QVERIFY(fetched);
        // Exactly one request is made, to the expected path.
        QCOMPARE(b.server.requests(), QStringList{path});
        QVERIFY(!b.pictures.noPicture());
        QVERIFY(looksLike(b.pictures.preview(), Qt::red));

        // Maker captures store quietly and partner captures with messages shown; both must succeed
        // without any dialog.
        QVERIFY(b.pictures.storePreviewAsSheetPicture(maker ? Pictures::Messages::Quiet : Pictures::Messages::Shown));
        const auto rows = b.rowsOf(QStringLiteral("Café Noir"));
        QCOMPARE(rows.size(), 1);
        // The stored number is the ProductId of the current sheet.
        QCOMPARE(rows.first().value(1).toString(), b.f.p().text(field::ProductId));
        QVERIFY(looksLike(b.storedPicture(QStringLiteral("Café Noir")), Qt::red));
        QVERIFY(b.pictures.previewShown());
        // The picture went through the clipboard, which keeps it.
        QVERIFY(looksLike(b.f.fakes.clipboard.image(), Qt::red));
        QVERIFY(b.f.fakes.dialogs.log().isEmpty());
    }

    void aFailedDownloadMarksThePreviewAndStoresNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("404") << QStringLiteral("missing");
        QTest::newRow("not a picture") << QStringLiteral("html");
        QTest::newRow("silent server") << QStringLiteral("hang");
        QTest::newRow("PNG under a JPEG name") << QStringLiteral("png");
    }
    void aFailedDownloadMarksThePreviewAndStoresNothing()
    {
        QFETCH(QString, how);
        PictureBench b;
        const QString path = QStringLiteral("/Photo/Photo045.jpg");
        // "missing" serves nothing at the path, so the server answers 404.
        if (how == QLatin1String("html")) b.server.serve(path, "<html><body>Pas de photo</body></html>");
        if (how == QLatin1String("hang")) b.server.hang(path);
        if (how == QLatin1String("png")) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            plain(Qt::blue).save(&buffer, "PNG");
            b.server.serve(path, png, "image/png");
        }
        // A picture left from the previous capture is not stored for this sheet.
        b.server.serve(QStringLiteral("/Photo/Photo999.jpg"), jpeg(Qt::green), "image/jpeg");
        QVERIFY(b.pictures.fetchPrincipalPhoto(QStringLiteral("999")));
        b.capture(QStringLiteral("Lait"));

        QVERIFY(!b.pictures.fetchPrincipalPhoto(QStringLiteral("045")));
        // The failure comes from a single request, with no retry.
        QCOMPARE(b.server.requestCount(path), 1);
        QVERIFY(b.pictures.noPicture());
        QVERIFY(b.pictures.preview().isNull());
        // With no preview, storing fails and no row is written.
        QVERIFY(!b.pictures.storePreviewAsSheetPicture());
        QVERIFY(!b.pictures.previewShown());
        QCOMPARE(b.rowsOf(QStringLiteral("Lait")).size(), 0);
        QVERIFY(b.f.fakes.dialogs.log().isEmpty());
    }

    void aPictureTheClipboardRefuses_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("partner capture") << false;
        QTest::newRow("maker capture") << true;
    }
    void aPictureTheClipboardRefuses()
    {
        QFETCH(bool, quiet);
        test::TempWorkDir dir;
        FakeServices fakes;
        RefusingClipboard clipboard;
        // A workspace of its own, built with the refusing clipboard in place of the fake one.
        Workspace ws(dir.path(), {fakes.dialogs, fakes.clock, clipboard, fakes.desktop, fakes.printer, fakes.sound});
        prepareWorkspace(ws);
        Table &p = ws.produits();
        p.open();
        // One product, "Thé vert" with number 7, so the store has a sheet to attach to.
        p.append();
        p.setValue(field::ProductName, QStringLiteral("Thé vert"));
        p.setValue(field::ProductId, QStringLiteral("7"));
        p.post();
        LoopbackHttpServer server;
        server.serve(QStringLiteral("/Photo/Photo045.jpg"), jpeg(Qt::red), "image/jpeg");
        ws.sites.principalHost = server.base();
        SheetSelection selection(ws);
        Pictures pictures(ws, selection);
        pictures.network().setProxy(QNetworkProxy::NoProxy);
        // The download succeeds; only the clipboard step fails.
        QVERIFY(pictures.fetchPrincipalPhoto(QStringLiteral("045")));

        QVERIFY(!pictures.storePreviewAsSheetPicture(quiet ? Pictures::Messages::Quiet : Pictures::Messages::Shown));
        ws.visuels().refresh();
        const auto rows = ws.visuels().query(QStringLiteral("SELECT NumProduit, VisuelProduit FROM visuels"));
        // Quietly, the row is written without a picture. With messages shown, a warning is given
        // and no row is written.
        if (quiet) {
            // The sheet keeps its row, without a picture, and nothing is said.
            QVERIFY(fakes.dialogs.log().isEmpty());
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value(0).toString(), QStringLiteral("7"));
            QVERIFY(rows.first().value(1).toByteArray().isEmpty());
            return;
        }
        QCOMPARE(fakes.dialogs.log().size(), 1);
        QCOMPARE(fakes.dialogs.last().title, title::Warning);
        QCOMPARE(fakes.dialogs.last().text,
                 QStringLiteral("Il n'y a pas d'image dans le presse-papier, il faut faire un copier-coller du "
                                "visuel à ajouter."));
        QCOMPARE(rows.size(), 0);
    }

    void blockedPicturesMakeNoRequestAndNoRow()
    {
        PictureBench b;
        QWidget page;
        VisualPreview preview(b.pictures, &page);
        b.server.serve(QStringLiteral("/odr/scans/77A.jpg"), jpeg(Qt::red), "image/jpeg");
        b.server.serve(QStringLiteral("/Photo/Photo045.jpg"), jpeg(Qt::red), "image/jpeg");
        // Ticking the box blocks pictures through the shared Pictures object.
        preview.blockBox()->click();
        QVERIFY(b.pictures.blocked());
        b.capture(QStringLiteral("Biscuits"));
        QVERIFY(!b.pictures.fetchMakerPicture(QStringLiteral("77")));
        QVERIFY(!b.pictures.fetchPrincipalPhoto(QStringLiteral("045")));
        QVERIFY(!b.pictures.storePreviewAsSheetPicture(Pictures::Messages::Quiet));
        QVERIFY(!b.pictures.storePreviewAsSheetPicture());
        // While blocked, no request reaches the server.
        QVERIFY(b.server.requests().isEmpty());
        QCOMPARE(b.rowsOf(QStringLiteral("Biscuits")).size(), 0);

        // Unticked, the next capture fetches again.
        preview.blockBox()->click();
        QVERIFY(b.pictures.fetchMakerPicture(QStringLiteral("77")));
        QCOMPARE(b.server.requests(), QStringList{QStringLiteral("/odr/scans/77A.jpg")});
    }

    void aSecondCaptureLeavesOneRow()
    {
        PictureBench b;
        b.capture(QStringLiteral("Yaourt Nature"));
        b.server.serve(QStringLiteral("/odr/scans/5A.jpg"), jpeg(Qt::red), "image/jpeg");
        QVERIFY(b.pictures.fetchMakerPicture(QStringLiteral("5")));
        QVERIFY(b.pictures.storePreviewAsSheetPicture(Pictures::Messages::Quiet));
        // The sheet is captured again under the same name written otherwise.
        b.f.p().edit();
        b.f.p().setValue(field::ProductName, QStringLiteral("YAOURT NATURE"));
        b.f.p().post();
        // Serving the path again gives it the blue picture, which the second fetch picks up.
        b.server.serve(QStringLiteral("/odr/scans/5A.jpg"), jpeg(Qt::blue), "image/jpeg");
        QVERIFY(b.pictures.fetchMakerPicture(QStringLiteral("5")));
        QVERIFY(b.pictures.storePreviewAsSheetPicture(Pictures::Messages::Quiet));
        const auto rows = b.rowsOf(QStringLiteral("Yaourt Nature"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(0).toString(), QStringLiteral("YAOURT NATURE"));
        QVERIFY(looksLike(b.storedPicture(QStringLiteral("Yaourt Nature")), Qt::blue));
    }

    void copyOnTheWebTab_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("clipboardPicture");
        QTest::addColumn<QString>("message");
        // The remembered name is matched regardless of case. An unknown name or no remembered
        // sheet both give "Produit non trouvé.".
        QTest::newRow("picture copied") << QStringLiteral("jus d'orange") << true << QString();
        QTest::newRow("empty clipboard") << QStringLiteral("Jus d'orange") << false << kClipboardMessage;
        QTest::newRow("no such sheet") << QStringLiteral("Jus de pomme") << true << QStringLiteral("Produit non trouvé.");
        QTest::newRow("no sheet captured") << QString() << true << QStringLiteral("Produit non trouvé.");
    }
    void copyOnTheWebTab()
    {
        QFETCH(QString, current);
        QFETCH(bool, clipboardPicture);
        QFETCH(QString, message);
        PictureBench b;
        b.f.addSheet(QStringLiteral("Jus d'orange"));
        b.f.addPicture(QStringLiteral("Jus d'orange"), Qt::green);
        b.f.addSheet(QStringLiteral("Autre"));
        const QByteArray before = b.rowsOf(QStringLiteral("Jus d'orange")).first().value(2).toByteArray();
        b.selection.rememberSheet(current);
        // Text on the clipboard stands for a clipboard with no picture.
        if (clipboardPicture) b.f.fakes.clipboard.setImage(plain(Qt::magenta));
        else b.f.fakes.clipboard.setText(QStringLiteral("du texte, pas une image"));
        QWidget page;
        VisualPreview preview(b.pictures, &page);
        int starting = 0;
        QList<bool> finished;
        // Each click should emit one start, then one finish that carries whether a picture was
        // stored.
        connect(&preview, &VisualPreview::copyVisualStarting, this, [&] { ++starting; });
        connect(&preview, &VisualPreview::copyVisualFinished, this, [&](bool stored) { finished << stored; });

        preview.copyButton()->click();
        QCOMPARE(starting, 1);
        QCOMPARE(finished, QList<bool>{message.isEmpty()});
        const auto rows = b.rowsOf(QStringLiteral("Jus d'orange"));
        QCOMPARE(rows.size(), 1);
        if (message.isEmpty()) {
            QVERIFY(b.f.fakes.dialogs.log().isEmpty());
            // On success, Produits ends on the matched sheet.
            QCOMPARE(b.f.p().text(field::ProductName), QStringLiteral("Jus d'orange"));
            QVERIFY(looksLike(b.storedPicture(QStringLiteral("Jus d'orange")), Qt::magenta));
            QVERIFY(looksLike(b.pictures.preview(), Qt::magenta));
            QVERIFY(!preview.previewPicture()->pixmap().isNull());
            return;
        }
        QCOMPARE(b.f.fakes.dialogs.log().size(), 1);
        QCOMPARE(b.f.fakes.dialogs.last().title, title::Warning);
        QCOMPARE(b.f.fakes.dialogs.last().text, message);
        // Only the not-found message beeps; the clipboard message is silent.
        QCOMPARE(b.f.fakes.sound.beeps, message == kClipboardMessage ? 0 : 1);
        // On failure, the earlier picture is kept byte for byte.
        QCOMPARE(rows.first().value(2).toByteArray(), before);
    }

    void thePreviewEnlargesAndComesBack()
    {
        PictureBench b;
        b.server.serve(QStringLiteral("/odr/scans/1A.jpg"), jpeg(Qt::red, 90, 100), "image/jpeg");
        QWidget page;
        page.resize(1017, 700);
        VisualPreview preview(b.pictures, &page);
        // The preview is placed at x 0 and y 400 on a 1017 by 700 page.
        preview.placeAt(0, 400);
        page.show();
        QVERIFY(b.pictures.fetchMakerPicture(QStringLiteral("1")));
        // The frame is two pixels wider and taller than the 180 by 200 picture. Its bottom at 602
        // sets where the block box may start, and the copy button sits below the box.
        QCOMPARE(preview.previewFrame()->geometry(), QRect(0, 400, 182, 202));
        QVERIFY(preview.blockBox()->y() >= 602);
        QVERIFY(preview.copyButton()->y() > preview.blockBox()->geometry().bottom());
        QCOMPARE(preview.previewPicture()->size(), QSize(180, 200));
        QCOMPARE(preview.previewPicture()->toolTip(), QStringLiteral("Double-clic sur l'image pour changer la taille"));
        // Stretched keeping its proportions: 90 x 100 fills the height of 180 x 200.
        QCOMPARE(preview.previewPicture()->pixmap().size(), QSize(180, 200));

        QTest::mouseDClick(preview.previewPicture(), Qt::LeftButton);
        QVERIFY(preview.enlargedFrame()->isVisible());
        // Enlarged, the picture is 540 by 600, three times the small size, and the frame again
        // adds two pixels each way.
        QCOMPARE(preview.enlargedFrame()->geometry(), QRect(0, 58, 542, 602));
        QCOMPARE(preview.enlargedPicture()->size(), QSize(540, 600));
        QCOMPARE(preview.enlargedPicture()->pixmap().size(), QSize(540, 600));
        QTest::mouseDClick(preview.enlargedPicture(), Qt::LeftButton);
        QVERIFY(!preview.enlargedFrame()->isVisible());

        QTest::mouseDClick(preview.previewPicture(), Qt::LeftButton);
        QVERIFY(preview.enlargedFrame()->isVisible());
        // Shrinking restores the small frame at its first place.
        preview.shrinkPreview(); // the Web tab is shown again
        QVERIFY(!preview.enlargedFrame()->isVisible());
        QCOMPARE(preview.previewPicture()->size(), QSize(180, 200));
        QCOMPARE(preview.previewFrame()->geometry(), QRect(0, 400, 182, 202));

        // A failed download leaves the preview empty and marked.
        QVERIFY(!b.pictures.fetchPrincipalPhoto(QStringLiteral("0")));
        QVERIFY(preview.previewPicture()->pixmap().isNull());
        // The failure is marked through the "noPicture" property of the label.
        QCOMPARE(preview.previewPicture()->property("noPicture").toBool(), true);
    }

    void copyOnTheProductsTab()
    {
        PictureBench b;
        b.f.addSheet(QStringLiteral("Beurre"));
        b.f.addPicture(QStringLiteral("Beurre"), Qt::green);
        const QByteArray before = b.rowsOf(QStringLiteral("Beurre")).first().value(2).toByteArray();
        SheetSelection selection(b.f.ws);
        // Sorted alphabetically, and the tab is entered so the panel loads the current sheet and
        // its picture.
        selection.sort(SheetSort::Alphabetical);
        ProductsTab tab(b.f.ws, selection);
        tab.setPictures(b.pictures);
        tab.show();
        tab.enterProductsTab();
        // The button is found by its object name.
        auto *copy = tab.findChild<QPushButton *>(QStringLiteral("BitBtn12"));
        QVERIFY(copy);
        QCOMPARE(copy->text(), QStringLiteral("Copie visuel"));
        QCOMPARE(copy->toolTip(), QStringLiteral("Supprime l'image et la remplace par le contenu du presse-papier"));
        QLabel *image7 = tab.panel()->picture();
        QVERIFY(!image7->pixmap().isNull());

        // Nothing on the clipboard: the message, the old picture kept byte for byte.
        copy->click();
        QCOMPARE(b.f.fakes.dialogs.last().title, title::Warning);
        QCOMPARE(b.f.fakes.dialogs.last().text, kClipboardMessage);
        QCOMPARE(b.rowsOf(QStringLiteral("Beurre")).first().value(2).toByteArray(), before);
        QVERIFY(!image7->pixmap().isNull());
        // The kept picture stays hidden yet still holds a pixmap.
        QVERIFY(!tab.panel()->keptPicture()->isVisible());
        QVERIFY(!tab.panel()->keptPicture()->pixmap().isNull());

        // The log is cleared so the next check sees only this click.
        b.f.fakes.dialogs.clear();
        b.f.fakes.clipboard.setImage(plain(Qt::magenta));
        copy->click();
        QVERIFY(b.f.fakes.dialogs.log().isEmpty());
        QCOMPARE(b.rowsOf(QStringLiteral("Beurre")).size(), 1);
        QVERIFY(looksLike(b.storedPicture(QStringLiteral("Beurre")), Qt::magenta));
        QVERIFY(looksLike(image7->pixmap().toImage(), Qt::magenta));

        // "Bloquer les visuels" stops it here too.
        b.pictures.setBlocked(true);
        b.f.fakes.clipboard.setImage(plain(Qt::yellow));
        copy->click();
        // While blocked, the click leaves the magenta picture in place.
        QVERIFY(looksLike(b.storedPicture(QStringLiteral("Beurre")), Qt::magenta));
    }

    void theSheetPictureEnlargesAndComesBack()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Beurre"));
        f.addPicture(QStringLiteral("Beurre"), Qt::green);
        SheetSelection selection(f.ws);
        selection.sort(SheetSort::Alphabetical);
        ProductsTab tab(f.ws, selection);
        tab.show();
        tab.enterProductsTab();
        QLabel *image7 = tab.panel()->picture();
        // Small, the label is 182 by 202.
        QCOMPARE(image7->size(), QSize(182, 202));
        QCOMPARE(image7->toolTip(), QStringLiteral("double-clic sur l'image pour changer la taille"));
        // A double-click enlarges it to 542 by 602, with a 540 by 600 contents area that must stay
        // inside the panel.
        QTest::mouseDClick(image7, Qt::LeftButton);
        QCOMPARE(image7->size(), QSize(542, 602));
        QCOMPARE(image7->contentsRect().size(), QSize(540, 600));
        QVERIFY(tab.panel()->rect().contains(image7->geometry()));
        // The picture keeps its proportions: 540 by 540 here, and 180 by 180 at the small size.
        QCOMPARE(image7->pixmap().size(), QSize(540, 540));
        QTest::mouseDClick(image7, Qt::LeftButton);
        QCOMPARE(image7->size(), QSize(182, 202));
        QTest::mouseDClick(image7, Qt::LeftButton);
        // Entering the tab again after enlarging brings the label back to its small size.
        tab.enterProductsTab();
        QCOMPARE(image7->size(), QSize(182, 202));
        QCOMPARE(image7->pixmap().size(), QSize(180, 180));
    }
};

KERBO_TEST(TestPictures)
#include "tst_pictures.moc"
