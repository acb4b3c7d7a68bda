// @vitest-environment node
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { EMBED_ORIGINS, toEmbedUrl } from './embed_url';

const YT = 'https://www.youtube-nocookie.com/embed/aqz-KE-bpKQ';

describe('toEmbedUrl', () => {
  it.each([
    ['a watch address', 'https://www.youtube.com/watch?v=aqz-KE-bpKQ', YT],
    ['a watch address with more query and blanks around', '  https://youtube.com/watch?v=aqz-KE-bpKQ&t=42s\n', YT],
    ['a mobile watch address', 'https://m.youtube.com/watch?v=aqz-KE-bpKQ', YT],
    ['a shorts address', 'https://www.youtube.com/shorts/aqz-KE-bpKQ', YT],
    ['a short link', 'https://youtu.be/aqz-KE-bpKQ', YT],
    ['a short link with a start time', 'https://youtu.be/aqz-KE-bpKQ?t=10', YT],
    ['an embed address, rebuilt without its query', 'https://www.youtube.com/embed/aqz-KE-bpKQ?autoplay=1', YT],
    ['a no-cookie embed address', 'https://www.youtube-nocookie.com/embed/aqz-KE-bpKQ', YT],
    ['an upper-case host', 'https://WWW.YOUTUBE.COM/watch?v=aqz-KE-bpKQ', YT],
    ['credentials and a port are dropped', 'https://user:pw@www.youtube.com:8443/watch?v=aqz-KE-bpKQ', YT],
    ['a Vimeo address', 'https://vimeo.com/76979871', 'https://player.vimeo.com/video/76979871'],
    ['a Vimeo address with a path after the id', 'https://www.vimeo.com/76979871/abc', 'https://player.vimeo.com/video/76979871'],
    ['a Vimeo player address', 'https://player.vimeo.com/video/76979871?h=1', 'https://player.vimeo.com/video/76979871'],
    ['a 10-character id', 'https://www.youtube.com/watch?v=aqz-KE-bpK', undefined],
    ['a 12-character id', 'https://youtu.be/aqz-KE-bpKQx', undefined],
    ['an id with a foreign character', 'https://youtu.be/aqz-KE-bp%22', undefined],
    ['a look-alike host', 'https://youtube.com.evil.example/watch?v=aqz-KE-bpKQ', undefined],
    ['a host ending in the name', 'https://notyoutube.com/watch?v=aqz-KE-bpKQ', undefined],
    ['a sub-host of the short link', 'https://evil.youtu.be/aqz-KE-bpKQ', undefined],
    ['plain http', 'http://www.youtube.com/watch?v=aqz-KE-bpKQ', undefined],
    ['a script address', 'javascript:alert(1)//https://youtu.be/aqz-KE-bpKQ', undefined],
    ['a data address', 'data:text/html,<script>alert(1)</script>', undefined],
    ['a YouTube channel page', 'https://www.youtube.com/@studio', undefined],
    ['a watch path with more segments', 'https://www.youtube.com/watch/x?v=aqz-KE-bpKQ', undefined],
    ['a Vimeo channel page', 'https://vimeo.com/channels/staffpicks', undefined],
    ['a Vimeo player page without /video', 'https://player.vimeo.com/76979871', undefined],
    ['another site', 'https://example.com/trailer.mp4', undefined],
    ['a relative address', '/videos/trailer.mp4', undefined],
    ['blanks', '   ', undefined],
    ['empty', '', undefined],
    ['nothing', undefined, undefined],
    ['not text', 42, undefined],
  ])('%s', (_name, address, expected) => expect(toEmbedUrl(address)).toBe(expected));
});

describe('the page content policy', () => {
  it('admits frames from exactly the two player origins', () => {
    const html = readFileSync(fileURLToPath(new URL('../../index.html', import.meta.url)), 'utf8');
    const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(html)?.[1] ?? '';
    const frameSrc = policy
      .split(';')
      .map((directive) => directive.trim().split(/\s+/))
      .find(([name]) => name === 'frame-src');
    expect(frameSrc?.slice(1).sort()).toEqual([...EMBED_ORIGINS].sort());
  });
});
