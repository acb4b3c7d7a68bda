import { describe, expect, it } from 'vitest';
import { brainstormPrompt, mergeTags, objectivesDescription, objectivesText, toggleTag } from './store_listing_rules';

describe('the tags to apply', () => {
  it.each<[string, string[], string[], string[]]>([
    ['the title tags come first, suggestions after, each once', ['A', 'B'], ['B', 'C'], ['A', 'B', 'C']],
    ['no suggestions', ['A'], [], ['A']],
    ['repeated suggestions', [], ['X', 'X', 'Y'], ['X', 'Y']],
    ['case matters', ['Action'], ['action'], ['Action', 'action']],
  ])('%s', (_name, current, suggested, expected) => expect(mergeTags(current, suggested)).toEqual(expected));

  it.each<[string, string[], string, string[]]>([
    ['turning a chip off', ['A', 'B', 'C'], 'B', ['A', 'C']],
    ['turning a chip on', ['A'], 'C', ['A', 'C']],
  ])('%s', (_name, active, tag, expected) => expect(toggleTag(active, tag)).toEqual(expected));
});

describe('copied and handed-on texts', () => {
  it.each<[string[], string]>([
    [['Win a match', 'Report a crash'], '1. Win a match\n2. Report a crash'],
    [[], ''],
  ])('objectives %j copy as %j', (objectives, text) => expect(objectivesText(objectives)).toBe(text));

  it.each<[string, string, string]>([
    ['Edited copy', 'Title text', 'Edited copy'],
    ['', 'Title text', 'Title text'],
  ])('objectives read %j before %j', (dialog, current, expected) => expect(objectivesDescription(dialog, current)).toBe(expected));

  it('the brainstorm prompt names the title', () =>
    expect(brainstormPrompt('Vantrel')).toBe(
      'I\'m optimizing the store copy and announcements for "Vantrel". Can you help me brainstorm catchy marketing angles or player retention strategies?',
    ));
});
