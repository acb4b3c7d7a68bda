// A pitch's trailer in the player of a known video host, else its screenshots.
import type { GreenlightPitch } from '../../frame/api/types';
import { imageSrc } from '../../frame/ui/image_src';
import { toEmbedUrl } from './embed_url';
import { pitchPictures } from './pitch_rules';

const PLAYER_FEATURES = 'accelerometer; autoplay; clipboard-write; encrypted-media; gyroscope; picture-in-picture';

export function PitchMedia({ pitch, mediaIndex, onSelect }: { pitch: GreenlightPitch; mediaIndex: number; onSelect: (index: number) => void }) {
  const embed = toEmbedUrl(pitch.trailerUrl);
  const pictures = pitchPictures(pitch);
  const selected = pictures[mediaIndex] ?? pictures[0];
  return (
    <section className="space-y-3">
      <h3 className="text-sm font-bold uppercase tracking-wide text-slate-300">Gameplay Trailer &amp; Media</h3>
      {embed ? (
        <div className="aspect-video overflow-hidden rounded-xl border border-border bg-black">
          <iframe src={embed} title={pitch.title} allow={PLAYER_FEATURES} allowFullScreen className="h-full w-full" />
        </div>
      ) : (
        selected && (
          <div className="aspect-video overflow-hidden rounded-xl border border-border bg-black">
            <img src={imageSrc(selected)} alt="Game Prototype Screenshot" className="h-full w-full object-contain" />
          </div>
        )
      )}
      {pictures.length >= 2 && (
        <div className="flex gap-2 overflow-x-auto">
          {pictures.map((picture, i) => (
            <button
              key={`${i}-${picture}`}
              type="button"
              onClick={() => onSelect(i)}
              aria-pressed={i === mediaIndex}
              className={`h-16 w-28 shrink-0 overflow-hidden rounded-lg border-2 ${i === mediaIndex ? 'border-primary' : 'border-transparent opacity-70 hover:opacity-100'}`}
            >
              <img src={imageSrc(picture)} alt={`Screenshot ${i + 1}`} className="h-full w-full object-cover" />
            </button>
          ))}
        </div>
      )}
    </section>
  );
}
