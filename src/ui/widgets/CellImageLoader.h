#pragma once

#include "platform/async/CancellationToken.h"
#include "services/records/PersonRecord.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ImageSourceService;
class QWidget;

// The image of one recycled cell. A view hands a cell to other items as it scrolls, and a
// load started for the old item can finish after the cell shows a new one: every load gets
// a generation number and its own cancellation token, and its result is applied only while
// the cell still shows the key it was asked for. Rebinding to another key or hiding the cell
// (what a view does with a cell it stops using) cancels the load under way.
class CellImageLoader : public QObject {
    Q_OBJECT
public:
    using Request = std::function<QCoro::Task<std::optional<QImage>>(CancellationToken cancellation)>;
    // Gets the image, or nothing when the load failed.
    using Apply = std::function<void(const std::optional<QImage>& image)>;

    // A child of `cell`, watching it for being hidden.
    explicit CellImageLoader(QWidget* cell);
    ~CellImageLoader() override;

    // Starts `request` for `key`, unless that key is already loading or loaded (a rebind to
    // the same item). `apply` runs at most once, on the GUI thread.
    void load(const QString& key, Request request, Apply apply);
    // Drops the current load; the next load() of any key starts afresh.
    void cancel();

    QString key() const { return m_key; }
    bool isLoading() const { return m_phase == Phase::loading; }

    // Requests through the screens' image service. The service copies what it needs before
    // its first wait, so it need only live until the request is made.
    static Request photo(const ImageSourceService& service, QString photoIdentifier, QSizeF targetSize);
    static Request personThumbnail(const ImageSourceService& service, PersonRecord person, double side);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Generation {
        quint64 current = 0;
    };
    enum class Phase { idle, loading, loaded };
    static QCoro::Task<> deliver(std::weak_ptr<Generation> generation, quint64 asked,
                                 QCoro::Task<std::optional<QImage>> loading, Apply apply,
                                 std::function<void()> onApplied);

    std::shared_ptr<Generation> m_generation = std::make_shared<Generation>();
    std::optional<CancellationToken> m_cancellation;
    QString m_key;
    Phase m_phase = Phase::idle;
};
