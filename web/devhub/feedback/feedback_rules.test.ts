import { describe, expect, it } from 'vitest';
import type { FeedbackItem } from '../../frame/api/types';
import { categoryColour, chipLabel, linkedTaskKey, metadataView, passesFilters, selectionAfterLoad, shownItem, spaced, statusColour, submitterInitial } from './feedback_rules';

const item = (id: string, fields: Partial<FeedbackItem> = {}): FeedbackItem => ({ id, appId: 'a', category: 'bug', title: id, content: '', status: 'open', ...fields });

describe('linkedTaskKey', () => {
  it.each([
    ['see [abc-7]', 'abc-7'],
    ['[OMBE-3] then [OMBE-9]', 'OMBE-3'],
    ['[Auto-Triaged] Linked to Kanban task [VANT-12]: "Fog"', 'VANT-12'],
    ['ABC-7 without brackets', null],
    ['[ABC-] or [-7] or [AB_C-7]', null],
    ['', null],
    [undefined, null],
  ])('finds the first bracketed key in %j', (notes, key) => {
    expect(linkedTaskKey(notes)).toBe(key);
  });
});

describe('metadataView', () => {
  it('gives one tile per key in key order, nested values as JSON text', () => {
    expect(metadataView({ build_id: 41, gpu: { vendor: 'x', vram_mb: 8192 }, scenes: ['a', 'b'], vsync: false, note: null })).toEqual({
      kind: 'tiles',
      tiles: [
        { label: 'build id', value: '41' },
        { label: 'gpu', value: '{"vendor":"x","vram_mb":8192}' },
        { label: 'scenes', value: '["a","b"]' },
        { label: 'vsync', value: 'false' },
        { label: 'note', value: 'null' },
      ],
    });
  });

  it.each([
    ['a plain text', 'crashed at boot', 'crashed at boot'],
    ['a number', 3, '3'],
    ['a list', [1, 'x'], '[1,"x"]'],
  ])('shows %s as preformatted text', (_case, metadata, text) => {
    expect(metadataView(metadata)).toEqual({ kind: 'text', text });
  });

  it('keeps markup as text for React to escape', () => {
    expect(metadataView({ 'a<b>': '<img src=x onerror=alert(1)>' })).toEqual({ kind: 'tiles', tiles: [{ label: 'a<b>', value: '<img src=x onerror=alert(1)>' }] });
  });
});

describe('selection', () => {
  const list = [item('a', { devNotes: 'n' }), item('b')];
  it.each([
    ['nothing selected', list, null, 'a'],
    ['the selection still listed', list, 'b', null],
    ['the selection gone', list, 'zz', 'a'],
    ['an empty list', [], 'b', null],
  ])('after a load with %s', (_case, items, selected, expected) => {
    expect(selectionAfterLoad(items, selected)?.id ?? null).toBe(expected);
  });

  it('shows the selected item, else the first, else none', () => {
    expect(shownItem(list, 'b')?.id).toBe('b');
    expect(shownItem(list, 'zz')?.id).toBe('a');
    expect(shownItem([], null)).toBeNull();
  });
});

describe('filters', () => {
  it.each([
    ['all', 'all', true],
    ['open', 'all', true],
    ['archived', 'all', false],
    ['all', 'bug', true],
    ['open', 'balance', false],
  ])('status %s and category %s pass an open bug: %s', (status, category, passes) => {
    expect(passesFilters(item('x'), status, category)).toBe(passes);
  });
});

describe('labels', () => {
  it.each([
    ['in_progress', 'in progress', 'In progress'],
    ['art_audio', 'art audio', 'Art audio'],
    ['all', 'all', 'All'],
  ])('%s reads %j on a badge and %j on a chip', (value, badge, chip) => {
    expect(spaced(value)).toBe(badge);
    expect(chipLabel(value)).toBe(chip);
  });

  it.each([
    ['Mara', 'M'],
    ['élan', 'É'],
    ['', 'T'],
    [undefined, 'T'],
  ])('the initial of %j is %s', (name, initial) => {
    expect(submitterInitial(name)).toBe(initial);
  });

  it.each([
    ['feature', 'amber'],
    ['bug', 'red'],
    ['gameplay', 'emerald'],
    ['balance', 'cyan'],
    ['art_audio', 'purple'],
    ['other', 'slate'],
    ['weird', 'slate'],
  ])('category %s is %s', (category, colour) => {
    expect(categoryColour(category)).toContain(`text-${colour}-300`);
  });

  it.each([
    ['open', 'amber'],
    ['reviewed', 'blue'],
    ['in_progress', 'purple'],
    ['archived', 'slate'],
    [undefined, 'slate'],
  ])('status %s is %s', (status, colour) => {
    expect(statusColour(status)).toContain(`text-${colour}-300`);
  });
});
