#include "ui/widgets/CellImageLoader.h"

#include "services/images/ImageSourceService.h"

#include <QEvent>
#include <QWidget>

CellImageLoader::CellImageLoader(QWidget* cell)
    : QObject(cell)
{
    cell->installEventFilter(this);
}

CellImageLoader::~CellImageLoader()
{
    cancel();
}

void CellImageLoader::load(const QString& key, Request request, Apply apply)
{
    if (key == m_key && m_phase != Phase::idle)
        return;
    cancel();
    m_key = key;
    m_phase = Phase::loading;
    m_cancellation = CancellationToken();
    auto loading = request(*m_cancellation);
    deliver(m_generation, m_generation->current, std::move(loading), std::move(apply),
            [this] { m_phase = Phase::loaded; });
}

void CellImageLoader::cancel()
{
    // Whatever is in flight now answers to an old generation and is dropped.
    ++m_generation->current;
    if (m_cancellation)
        std::exchange(m_cancellation, std::nullopt)->cancel();
    m_phase = Phase::idle;
}

bool CellImageLoader::eventFilter(QObject* watched, QEvent* event)
{
    // Only a hide of the cell itself: a window that is minimised hides every cell with it,
    // and those cells still show their items.
    if (event->type() == QEvent::Hide && static_cast<QWidget*>(watched)->isHidden())
        cancel();
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> CellImageLoader::deliver(std::weak_ptr<Generation> generation, quint64 asked,
                                       QCoro::Task<std::optional<QImage>> loading, Apply apply,
                                       std::function<void()> onApplied)
{
    std::optional<QImage> image = co_await loading;
    // The loader is gone (generation expired) or has moved on: the cell shows something else.
    const auto current = generation.lock();
    if (!current || current->current != asked)
        co_return;
    onApplied();
    apply(image);
}

CellImageLoader::Request CellImageLoader::photo(const ImageSourceService& service, QString photoIdentifier,
                                                QSizeF targetSize)
{
    return [&service, photoIdentifier = std::move(photoIdentifier), targetSize](CancellationToken cancellation) {
        return service.image(photoIdentifier, targetSize, std::move(cancellation));
    };
}

CellImageLoader::Request CellImageLoader::personThumbnail(const ImageSourceService& service, PersonRecord person,
                                                          double side)
{
    return [&service, person = std::move(person), side](CancellationToken cancellation) {
        return service.personThumbnail(person, side, std::move(cancellation));
    };
}
