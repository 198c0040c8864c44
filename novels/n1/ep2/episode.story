text mark_trust: Доверие Марка | Mark's trust

* ChangeBG street,0.6
* ChangeBGMusic theme_rain
* MakeSound rain
narrator: Утро первого рабочего дня. Небо над Каштановой будто решило вылить всё, что копило с весны. | The morning of the first working day. The sky above Chestnut Street seemed determined to pour out everything it had saved since spring.

* StartClothes 4
thought fear: Восемь пятьдесят. Собеседование в девять. Зонт остался в коробке номер... понятия не имею. | Eight fifty. The interview is at nine. My umbrella is in box number... no idea.

* MakeSound thunder
mark surprised: Лина? Вы же промокнете насквозь! | Lina? You'll be soaked to the bone!
mark: Держите. Мне всё равно только через дорогу. | Here, take it. I'm only going across the road anyway.

* GetItem umbrella
heroine surprised: А как же вы? | But what about you?

mark happy: Я бариста. Мы не боимся воды. | I'm a barista. We aren't afraid of water.

? e2_walk: Что ответить Марку? | What to say to Mark?
  - Спасибо! Я убегаю. | Thank you! I have to run. -> node12
  - Пойдёмте под зонтом вдвоём. | Let's share the umbrella. {if mark_trust > 0} -> node13
  - Позвать Марка на завтрак после собеседования | Ask Mark to breakfast after the interview {30 crystals} -> node16

== node12
mark sad: Удачи. Верните, когда будет солнце. | Good luck. Bring it back when the sun is out.

== node22
* FadeInOut 1.2
* ChangeBG apartment,0
* ChangeBGMusic theme_home
* MakeSound phone
vera happy: Ну? Ну?! Как прошло? Тебя взяли? | Well? Well?! How did it go? Did you get it?

heroine happy: Взяли! Со следующей недели я иллюстратор в издательстве. | I got it! From next week I'm an illustrator at the publishing house.

vera happy: Я знала! А зонт откуда? Только не говори, что... | I knew it! And where's the umbrella from? Don't tell me...

branch mark_trust
  < 1 -> node30
  > 0 -> node31
  > 2 -> node32

== node30
heroine thinked: Марк одолжил. Он милый, но какой-то... закрытый. | Mark lent it to me. He's sweet, but kind of... closed off.

== node33
vera angry: Марк?! Лина, он тебе не сказал? Он же разбил сердце моей сестре! | Mark?! Lina, hasn't he told you? He broke my sister's heart!
vera fear: Я боюсь, что с тобой будет то же самое. Ты только приехала. | I'm afraid the same will happen to you. You've only just arrived.

heroine sad: Вера... Может, ты чего-то не знаешь? | Vera... Maybe there's something you don't know?

vera sad: Может быть. Просто будь осторожна, ладно? | Maybe. Just be careful, all right?

* ShowAd
* MakeSound paper
thought surprised: Опять записка под дверью. | Another note under the door.

* GetItem letter
thought thinked: «В пятницу, в восемь, на крыше. Я расскажу, почему дожди к счастью». Тот же почерк. | "Friday, eight o'clock, on the roof. I'll tell you why the rain is good luck." The same handwriting.
-> end

== node31
heroine happy: Марк. Мы шли вместе, и он смешно шутит про кофе. | Mark. We walked together, and he makes funny jokes about coffee.
-> node33

== node32
heroine happy: Марк. Мы завтракали вместе. Кажется, я ему... нравлюсь? | Mark. We had breakfast together. I think he... likes me?
-> node33

== node13
mark happy: Вдвоём? Ну... если вы не против идти со скоростью бариста. | Together? Well... if you don't mind walking at barista speed.

* DeltaParamVal mark_trust,1
narrator: Они шли под одним зонтом, и Лина впервые за утро забыла, что опаздывает. | They walked under one umbrella, and for the first time that morning Lina forgot she was late.
-> node22

== node16
* ChangeBG cafe
* ChangeBGMusic theme_cafe
narrator: После собеседования Лина вернулась в «Тихую гавань» с зонтом и двумя круассанами. | After the interview Lina came back to the Quiet Harbour with the umbrella and two croissants.

mark surprised: Завтрак? Для меня? Мне обычно не приносят, это я всем приношу. | Breakfast? For me? People don't usually bring me anything, I'm the one who brings.
mark happy: Спасибо, Лина. Правда. | Thank you, Lina. Really.

* SetParamVal breakfast,1
* DeltaParamVal mark_trust,2
-> node22
