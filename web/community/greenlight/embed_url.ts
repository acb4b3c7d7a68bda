// The player address of a pitch trailer. Only YouTube and Vimeo addresses over https with an
// exactly known host are accepted, and the player address is rebuilt from the parsed video id,
// so nothing of the given address but the id reaches the frame. The page's content policy
// (web/index.html, frame-src) admits exactly the two player origins below.

export const EMBED_ORIGINS = ['https://www.youtube-nocookie.com', 'https://player.vimeo.com'] as const;

const YOUTUBE_HOSTS = new Set(['youtube.com', 'www.youtube.com', 'm.youtube.com', 'youtube-nocookie.com', 'www.youtube-nocookie.com']);
const YOUTUBE_SHORT_HOSTS = new Set(['youtu.be']);
const VIMEO_HOSTS = new Set(['vimeo.com', 'www.vimeo.com']);
const VIMEO_PLAYER_HOSTS = new Set(['player.vimeo.com']);

const YOUTUBE_ID = /^[A-Za-z0-9_-]{11}$/;
const VIMEO_ID = /^[0-9]+$/;

const youtube = (id: string | undefined) => (id !== undefined && YOUTUBE_ID.test(id) ? `${EMBED_ORIGINS[0]}/embed/${id}` : undefined);
const vimeo = (id: string | undefined) => (id !== undefined && VIMEO_ID.test(id) ? `${EMBED_ORIGINS[1]}/video/${id}` : undefined);

export function toEmbedUrl(address: unknown): string | undefined {
  if (typeof address !== 'string') return undefined;
  const text = address.trim();
  if (text === '') return undefined;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return undefined;
  }
  if (url.protocol !== 'https:') return undefined;
  const host = url.hostname.toLowerCase();
  // Path segments without the empty one before the leading slash.
  const segments = url.pathname.split('/').slice(1);
  if (YOUTUBE_HOSTS.has(host)) {
    if (segments[0] === 'embed' || segments[0] === 'shorts') return youtube(segments[1]);
    if (segments[0] === 'watch' && segments.length === 1) return youtube(url.searchParams.get('v') ?? undefined);
    return undefined;
  }
  if (YOUTUBE_SHORT_HOSTS.has(host)) return youtube(segments[0]);
  if (VIMEO_HOSTS.has(host)) return vimeo(segments[0]);
  if (VIMEO_PLAYER_HOSTS.has(host) && segments[0] === 'video') return vimeo(segments[1]);
  return undefined;
}
