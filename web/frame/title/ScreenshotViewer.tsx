// The full-screen screenshot viewer, driven by the window's arrow and Escape keys while open.
import { useEffect } from 'react';
import { catalogImage } from '../catalog/image_variants';
import { imageSrc } from '../ui/image_src';
import { Icon } from '../ui/Icon';

export interface ScreenshotViewerProps {
  title: string;
  shots: string[];
  index: number;
  onIndex: (index: number) => void;
  onClose: () => void;
}

export function ScreenshotViewer({ title, shots, index, onIndex, onClose }: ScreenshotViewerProps) {
  const count = shots.length;
  useEffect(() => {
    function onKey(event: KeyboardEvent) {
      if (event.key === 'Escape') onClose();
      else if (event.key === 'ArrowLeft') onIndex((index - 1 + count) % count);
      else if (event.key === 'ArrowRight') onIndex((index + 1) % count);
    }
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [index, count, onIndex, onClose]);

  const key = (text: string) => <kbd className="mx-0.5 rounded border border-slate-600 bg-slate-800 px-1.5 py-0.5 text-[10px] text-slate-200">{text}</kbd>;
  return (
    <div className="fixed inset-0 z-50 flex flex-col bg-black/95 p-6" role="dialog" aria-label="Screenshot viewer" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div className="flex items-center justify-between text-sm text-slate-300">
        <div>
          <div className="font-bold text-white">{title}</div>
          <div className="text-xs text-slate-400">
            Screenshot {index + 1} of {count}
          </div>
        </div>
        <div className="text-xs text-slate-500">
          Use {key('←')}
          {key('→')} to navigate, {key('Esc')}to close
        </div>
        <button type="button" title="Close (Esc)" onClick={onClose} className="rounded-full bg-white/10 p-2 text-white hover:bg-white/20">
          <Icon name="x" />
        </button>
      </div>
      <div className="relative flex flex-1 items-center justify-center" onClick={(e) => e.target === e.currentTarget && onClose()}>
        {count > 1 && (
          <button type="button" title="Previous (Left Arrow)" onClick={() => onIndex((index - 1 + count) % count)} className="absolute left-2 rounded-full bg-white/10 p-3 text-white hover:bg-white/20">
            <Icon name="chevronLeft" />
          </button>
        )}
        <img src={imageSrc(shots[index])} alt={`${title} screenshot ${index + 1}`} className="max-h-[75vh] max-w-full rounded-lg object-contain" />
        {count > 1 && (
          <button type="button" title="Next (Right Arrow)" onClick={() => onIndex((index + 1) % count)} className="absolute right-2 rounded-full bg-white/10 p-3 text-white hover:bg-white/20">
            <Icon name="chevronRight" />
          </button>
        )}
      </div>
      {count > 1 && (
        <div className="flex justify-center gap-2">
          {shots.map((shot, i) => (
            <button key={`${shot}-${i}`} type="button" onClick={() => onIndex(i)} className={`h-14 w-24 overflow-hidden rounded border-2 ${i === index ? 'border-primary' : 'border-transparent opacity-60'}`}>
              <img {...catalogImage(shot, 'thumb')} alt="" loading="lazy" decoding="async" className="h-full w-full object-cover" />
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
