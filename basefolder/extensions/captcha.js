// CAPTCHA: a button beside a challenge asks the site for a new one (the server keeps the answer;
// the page only shows the picture and carries the challenge's id).
document.addEventListener('click', async event => {
  const button = event.target.closest('[data-captcha-new]');
  if (!button) return;
  const box = button.closest('.qz-captcha');
  const response = await fetch(button.dataset.captchaNew, { headers: { Accept: 'application/json' }, credentials: 'same-origin' });
  if (!response.ok) return;
  const { id } = await response.json();
  box.querySelector('input[name="CaptchaId"]').value = id;
  box.querySelector('img').src = button.dataset.captchaImage + encodeURIComponent(id);
  const answer = box.querySelector('input[name="CaptchaAnswer"]');
  answer.value = '';
  answer.focus();
});
