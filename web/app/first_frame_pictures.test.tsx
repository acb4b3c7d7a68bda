// The pictures the first frame waits for are exactly those the shell's first frame shows, so
// that none arrives after its layout.
import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useOfflineShell } from '../test/offline_shell';
import { BUILTIN_CATALOG } from '../frame/catalog/builtin_catalog';
import type { ImageAttributes } from '../frame/catalog/image_variants';
import type { CatalogApp } from '../frame/catalog/types';
import { PERSONA_KEY } from '../frame/shell/persona';
import { firstFramePictures } from './first_frame_pictures';

vi.mock('../devhub/DeveloperHub', () => ({ DeveloperHub: () => <section data-testid="developer-hub" /> }));

const { AppShell } = await import('./AppShell');

useOfflineShell();

const key = ({ src, srcSet, sizes }: ImageAttributes) => [src, srcSet ?? '', sizes ?? ''].join(' | ');
const shown = () => [...document.querySelectorAll('img')].map((img) => key({ src: img.getAttribute('src') ?? '', srcSet: img.getAttribute('srcset') ?? undefined, sizes: img.getAttribute('sizes') ?? undefined }));
const apps = BUILTIN_CATALOG as CatalogApp[];

describe('the first frame pictures', () => {
  it.each([['player'], ['developer']] as const)('of the %s are those the shell shows first', async (persona) => {
    localStorage.setItem(PERSONA_KEY, persona);
    render(<AppShell first={{ data: { apps, settings: null, states: null }, pending: new Promise(() => undefined) }} />);
    await screen.findByTestId('title-page');
    expect(shown().length).toBeGreaterThan(apps.length);
    expect(new Set(firstFramePictures(apps, persona).map(key))).toEqual(new Set(shown()));
  });

  it('are none without a catalogue', () => {
    expect([firstFramePictures(null, 'player'), firstFramePictures([], 'player')]).toEqual([[], []]);
  });
});
