text courage: Смелость | Courage
text mark_trust: Доверие Марка | Mark's trust

* LoadScene
* ChangeBG street,0
* ChangeBGMusic theme_rain
narrator: Пятница. Весь день Лина перечитывала записку и делала вид, что не смотрит на часы. | Friday. All day Lina reread the note and pretended not to look at the clock.

branch e2_walk
  0 -> node5
  1 -> node6
  2 -> node7

== node5
thought thinked: Зонт Марка всё ещё у меня. Надо вернуть, а то неловко. | I still have Mark's umbrella. I must give it back, it's awkward.

== node8
* ChangeBG cafe,-0.4
* ChangeBGMusic theme_cafe
mark: Лина! Привет. Как первая неделя? | Lina! Hi. How was your first week?

heroine happy: Отлично. И я принесла ваш зонт. Спасибо, он меня спас. | Great. And I've brought your umbrella. Thank you, it saved me.

* UseItem umbrella
mark thinked: Оставьте себе. Мне кажется, у вас с дождём особые отношения. | Keep it. I have a feeling you and the rain have a special relationship.

vera angry: Марк. Нам надо поговорить. Про Олю. | Mark. We need to talk. About Olya.

mark fear: Вера... Я давно хотел, но боялся, что ты не станешь слушать. | Vera... I've wanted to for a long time, but I was afraid you wouldn't listen.
mark sad: Это Оля уехала, не я. Учиться в другой город. Я просто не успел сказать, как мне жаль. | It was Olya who left, not me. To study in another city. I just never got to say how sorry I was.

vera surprised: Она... сказала нам совсем другое. | She... told us something completely different.
vera thinked: Кажется, мне нужно позвонить сестре. Лина, прости, что наговорила. | I think I need to call my sister. Lina, sorry for what I said.

mark angry: Я сам виноват. Надо было объясниться, а не прятаться за стойкой. | It's my own fault. I should have explained instead of hiding behind the counter.

? e3_talk: Что сказать Марку? | What to say to Mark?
  - Все мы иногда прячемся. | We all hide sometimes. {mark_trust +1} -> node19
  - Промолчать и улыбнуться. | Say nothing and smile. -> node20

== node19
mark happy: Спасибо. С вами почему-то легко. | Thank you. For some reason it's easy with you.

== node21
thought thinked: До восьми ещё час. На крыше будет прохладно... Что надеть? | An hour until eight. It will be chilly on the roof... What should I wear?

* ChangeClothes_scene 1,2,3,5
* FadeInOut 0.8
* ChangeBG rooftop,-1
* ChangeBGMusic theme_night
* MakeSound steps
narrator: Восемь вечера. Крыша седьмого дома была увешана гирляндами, а внизу блестел мокрый город. | Eight in the evening. The roof of number seven was strung with fairy lights, and below it the wet city glittered.

* PanoramaTo -1;1;0
thought fear: Никого... Может, это чья-то шутка? | No one... Maybe it's someone's joke?

* UseItem charm
thought thinked: Капля на счастье. Ну же, притяни хорошую встречу. | A lucky drop. Come on, draw a good meeting.

* MakeSound door
mark fear: Ты пришла. Я до последнего боялся, что не придёшь. | You came. I was afraid until the very last minute that you wouldn't.

heroine surprised: Марк?! Записки писал ты? | Mark?! You wrote the notes?

mark thinked: Я же говорил: пишу письма в стол. Впервые решился отправить. | I told you: I write letters for the drawer. This is the first time I dared to send one.
mark happy: А дожди к счастью, потому что в дождь ты появилась на Каштановой. | And the rain is good luck because it was raining when you turned up on Chestnut Street.

? e3_final: Что сделать? | What to do?
  - Взять его за руку. | Take his hand. -> node37
  - Поцеловать его. | Kiss him. {if mark_trust > 1} -> node38
  - Сказать, что нужно время. | Say you need time. -> node41

== node37
* DeltaParamVal courage,1
== node39
narrator: Где-то внизу снова зашумел дождь, но на крыше его никто не заметил. | Somewhere below the rain began to patter again, but nobody on the roof noticed.

* GO_TO
== node43
narrator: Так на Каштановой улице началась одна история. Спасибо, что прожили её вместе с Линой. | That is how one story began on Chestnut Street. Thank you for living it with Lina.
-> end

== node38
* DeltaParamVal courage,2
-> node39
== node41
mark happy: Сколько угодно. Я умею ждать. Бариста, помнишь? | As long as you like. I know how to wait. Barista, remember?

* SetParamVal courage,0
-> node43
== node20
mark surprised: Вы улыбаетесь... Это лучше любых слов. | You're smiling... That's better than any words.
-> node21

== node6
thought happy: Интересно, Марк сегодня работает? Вспоминаю тот дождь и улыбаюсь. | I wonder if Mark is working today. I think of that rain and smile.
-> node8

== node7
thought happy: Марк вчера оставил мне на стакане рисунок: зонтик и капли. | Yesterday Mark left me a drawing on the cup: an umbrella and raindrops.
-> node8

