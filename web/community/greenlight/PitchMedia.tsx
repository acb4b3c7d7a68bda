// A pitch's trailer in the player of a known video host, else its screenshots.
import { memo, useMemo } from 'react';
import type { GreenlightPitch } from '../../frame/api/types';
import { imageSrc } from '../../frame/ui/image_src';
import { toEmbedUrl } from './embed_url';
import { pitchPictures } from './pitch_rules';
import { PitchStrip } from './PitchStrip';

const PLAYER_FEATURES = 'accelerometer; autoplay; clipboard-write; encrypted-media; gyroscope; picture-in-picture';

// Drawn again only when the pitch or the chosen picture changes, not at every key typed in the
// verdict's box below it.
export const PitchMedia = memo(function PitchMedia({ pitch, mediaIndex, onSelect }: { pitch: GreenlightPitch; mediaIndex: number; onSelect: (index: number) => void }) {
  const embed = toEmbedUrl(pitch.trailerUrl);
  const pictures = useMemo(() => pitchPictures(pitch), [pitch]);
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
      {pictures.length >= 2 && <PitchStrip pictures={pictures} selected={mediaIndex} onSelect={onSelect} />}
    </section>
  );
});
