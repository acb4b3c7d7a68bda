// The screenshot list as comma-separated text. The typed text is kept while it means the same
// list, so a separator typed at the end stays until the next address follows it.
import { useEffect, useState } from 'react';
import { LABEL, MONO_INPUT } from '../ui/styles';
import { screenshotsFrom, screenshotsText } from './title_rules';

export function ScreenshotsField({ screenshots, onChange }: { screenshots: string[] | undefined; onChange: (list: string[]) => void }) {
  const joined = screenshotsText(screenshots);
  const [text, setText] = useState(joined);
  useEffect(() => {
    setText((typed) => (screenshotsText(screenshotsFrom(typed)) === joined ? typed : joined));
  }, [joined]);
  return (
    <div>
      <label htmlFor="title-screenshots" className={LABEL}>
        Gameplay Screenshots (Comma-separated URLs)
      </label>
      <input
        id="title-screenshots"
        className={MONO_INPUT}
        placeholder="/images/vantrel-shot1.jpg, /images/vantrel-shot2.jpg"
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          onChange(screenshotsFrom(event.target.value));
        }}
      />
    </div>
  );
}
