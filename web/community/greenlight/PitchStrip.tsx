// The row of a pitch's screenshot thumbnails. A pitch may hold thousands of pictures: only the
// thumbnails near the strip's visible part are in the page, and each picture is fetched and
// decoded only once its thumbnail is drawn. The selected thumbnail stays drawn wherever the strip
// is scrolled, so the keyboard focus on it is kept.
import { memo, useCallback, useRef } from 'react';
import { defaultRangeExtractor, type Range } from '@tanstack/react-virtual';
import { useDrawnVirtualizer } from '../../frame/lists/useDrawnVirtualizer';
import { imageSrc } from '../../frame/ui/image_src';

// A thumbnail's width (w-28) and the gap after it (gap-2).
const THUMB_PX = 112;
const GAP_PX = 8;
// A strip this short is drawn whole.
const DRAWN_WHOLE_UP_TO = 60;
const OVERSCAN = 6;

export interface PitchStripProps {
  pictures: readonly string[];
  selected: number;
  onSelect: (index: number) => void;
}

const thumbClass = (chosen: boolean) => `h-16 w-28 shrink-0 overflow-hidden rounded-lg border-2 ${chosen ? 'border-primary' : 'border-transparent opacity-70 hover:opacity-100'}`;

function Thumbnail({ picture, index, chosen, onSelect, start }: { picture: string; index: number; chosen: boolean; onSelect: (index: number) => void; start?: number }) {
  return (
    <button
      type="button"
      onClick={() => onSelect(index)}
      aria-pressed={chosen}
      style={start === undefined ? undefined : { position: 'absolute', top: 0, left: 0, transform: `translateX(${start}px)` }}
      className={thumbClass(chosen)}
    >
      <img src={imageSrc(picture)} alt={`Screenshot ${index + 1}`} loading="lazy" decoding="async" className="h-full w-full object-cover" />
    </button>
  );
}

export const PitchStrip = memo(function PitchStrip(props: PitchStripProps) {
  if (props.pictures.length > DRAWN_WHOLE_UP_TO) return <WindowedStrip {...props} />;
  return (
    <div className="flex gap-2 overflow-x-auto" data-testid="pitch-strip">
      {props.pictures.map((picture, i) => (
        <Thumbnail key={`${i}-${picture}`} picture={picture} index={i} chosen={i === props.selected} onSelect={props.onSelect} />
      ))}
    </div>
  );
});

function WindowedStrip({ pictures, selected, onSelect }: PitchStripProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const kept = useRef(selected);
  kept.current = selected;
  const rangeExtractor = useCallback((range: Range) => {
    const indexes = defaultRangeExtractor(range);
    const index = kept.current;
    if (index < 0 || index >= range.count || indexes.includes(index)) return indexes;
    return [...indexes, index].sort((a, b) => a - b);
  }, []);
  const count = pictures.length;
  const { virtualizer } = useDrawnVirtualizer(
    {
      horizontal: true,
      count,
      estimateSize: () => THUMB_PX,
      gap: GAP_PX,
      getItemKey: (index) => `${index}-${pictures[index]}`,
      getScrollElement: () => scroller.current,
      overscan: OVERSCAN,
      rangeExtractor,
    },
    'placed',
  );
  return (
    <div ref={scroller} className="overflow-x-auto" data-testid="pitch-strip">
      <div className="relative h-16" style={{ width: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => (
          <Thumbnail key={item.key} picture={pictures[item.index]} index={item.index} chosen={item.index === selected} onSelect={onSelect} start={item.start} />
        ))}
      </div>
    </div>
  );
}
